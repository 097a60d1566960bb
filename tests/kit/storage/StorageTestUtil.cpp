/*
 * Gives tests a directory of their own, file helpers that throw when a write or mkdir fails, and
 * environment changes that end with their scope.
 */
#include "StorageTestUtil.h"

#include <cstdlib>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int remove_one(const char* path, const struct stat*, int, FTW*)
{
	return remove(path);
}

} // namespace

TempDir::TempDir()
{
	const char* base = getenv("TMPDIR");
	std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp")
		+ "/vz-storage-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("mkdtemp failed");
	char* real = realpath(pattern.c_str(), nullptr);
	fPath = real;
	free(real);
}

TempDir::~TempDir()
{
	// Tests take permissions away; give them back so that everything can be removed.
	chmod(fPath.c_str(), 0700);
	// FTW_DEPTH hands over contents before their folder, which remove needs empty; FTW_PHYS keeps
	// the walk from following links out of the directory.
	nftw(fPath.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS);
}

void write_file(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary);
	out << content;
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

void make_dir(const std::string& path, unsigned mode)
{
	// mkdir's mode is cut down by the umask, so chmod sets the exact bits.
	if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0)
		throw std::runtime_error("cannot make " + path);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : fName(name)
{
	if (const char* old = getenv(name)) {
		// Copied before setenv runs, since that may invalidate the pointer getenv returned.
		fOld = old;
		fHadOld = true;
	}
	if (value != nullptr)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
	if (fHadOld)
		setenv(fName.c_str(), fOld.c_str(), 1);
	else
		unsetenv(fName.c_str());
}
