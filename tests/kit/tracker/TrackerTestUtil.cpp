/*
 * Builds files, folders and links for a test below a uniquely named temporary directory, which the
 * destructor tries to delete.
 */
#include "TrackerTestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

ScratchFolder::ScratchFolder()
{
	const char* tmp = getenv("TMPDIR");
	// An unset, empty or relative TMPDIR falls back to /tmp.
	std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/vz-tracker-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	// Links in the temporary path are resolved so that Path() can equal the directoryPath of a
	// listed entry.
	fPath = std::filesystem::canonical(pattern).string();
}

ScratchFolder::~ScratchFolder()
{
	std::error_code ignored;
	std::filesystem::permissions(fPath, std::filesystem::perms::owner_all,
		std::filesystem::perm_options::add, ignored);
	std::filesystem::remove_all(fPath, ignored);
}

void ScratchFolder::File(const std::string& name, const std::string& content) const
{
	std::ofstream(*this / name, std::ios::binary) << content;
}

void ScratchFolder::Folder(const std::string& name) const
{
	std::filesystem::create_directories(*this / name);
}

void ScratchFolder::Link(const std::string& name, const std::string& target) const
{
	std::filesystem::create_symlink(target, *this / name);
}
