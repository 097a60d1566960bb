#include "tests/archive/RealZip.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

std::vector<std::string> TreeOf(const std::string& root)
{
	std::vector<std::string> out;
	for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
		std::string relative = entry.path().string().substr(root.size() + 1);
		out.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
	}
	std::sort(out.begin(), out.end());
	return out;
}

void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries)
{
	std::vector<std::string> argv{"zip", "-q", archive, "--"};
	if (!directoryEntries)
		argv.insert(argv.begin() + 2, "-D");
	argv.insert(argv.end(), names.begin(), names.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, folder, &output), 0) << output;
}

namespace {

void put(std::string* out, uint64_t value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out->push_back(char((value >> (8 * i)) & 0xff));
}

}

void MakeArchiveOfEmptyFiles(const std::string& archive, const std::vector<std::string>& names)
{
	const uint32_t kDate = (46u << 9) | (1u << 5) | 1u;  // 2026-01-01
	std::string data, directory;
	for (const std::string& name : names) {
		uint64_t offset = data.size();
		put(&data, 0x04034b50, 4);
		put(&data, 10, 2);       // version needed
		put(&data, 0, 2);        // flags
		put(&data, 0, 2);        // stored
		put(&data, 0, 2);        // time
		put(&data, kDate, 2);
		put(&data, 0, 4);        // CRC-32 of nothing
		put(&data, 0, 4);
		put(&data, 0, 4);
		put(&data, name.size(), 2);
		put(&data, 0, 2);
		data += name;

		put(&directory, 0x02014b50, 4);
		put(&directory, 0x031e, 2);  // made on Unix
		put(&directory, 10, 2);
		put(&directory, 0, 2);
		put(&directory, 0, 2);
		put(&directory, 0, 2);
		put(&directory, kDate, 2);
		put(&directory, 0, 4);
		put(&directory, 0, 4);
		put(&directory, 0, 4);
		put(&directory, name.size(), 2);
		put(&directory, 0, 2);   // extra
		put(&directory, 0, 2);   // comment
		put(&directory, 0, 2);   // disk
		put(&directory, 0, 2);   // internal attributes
		put(&directory, uint64_t(0100644) << 16, 4);
		put(&directory, offset, 4);
		directory += name;
	}
	uint64_t directoryOffset = data.size();
	data += directory;
	uint64_t count = names.size();
	bool zip64 = count >= 0xffff;
	if (zip64) {
		uint64_t record = data.size();
		put(&data, 0x06064b50, 4);
		put(&data, 44, 8);
		put(&data, 0x031e, 2);
		put(&data, 45, 2);
		put(&data, 0, 4);
		put(&data, 0, 4);
		put(&data, count, 8);
		put(&data, count, 8);
		put(&data, directory.size(), 8);
		put(&data, directoryOffset, 8);
		put(&data, 0x07064b50, 4);
		put(&data, 0, 4);
		put(&data, record, 8);
		put(&data, 1, 4);
	}
	put(&data, 0x06054b50, 4);
	put(&data, 0, 2);
	put(&data, 0, 2);
	put(&data, zip64 ? 0xffff : count, 2);
	put(&data, zip64 ? 0xffff : count, 2);
	put(&data, directory.size(), 4);
	put(&data, directoryOffset, 4);
	put(&data, 0, 2);
	WriteFile(archive, data);
}

void FlipDataByte(const std::string& archive, const std::string& entry, size_t offset)
{
	std::string data = ReadFile(archive);
	auto field = [&](size_t at, int bytes) {
		size_t value = 0;
		for (int i = 0; i < bytes; i++)
			value |= size_t(uint8_t(data[at + i])) << (8 * i);
		return value;
	};
	for (size_t at = data.find("PK\x03\x04"); at != std::string::npos;
			at = data.find("PK\x03\x04", at + 4)) {
		size_t nameSize = field(at + 26, 2), extraSize = field(at + 28, 2);
		if (data.compare(at + 30, nameSize, entry) != 0 || nameSize != entry.size())
			continue;
		size_t start = at + 30 + nameSize + extraSize;
		ASSERT_LT(offset, field(at + 18, 4)) << entry << " holds fewer bytes";
		data[start + offset] = char(data[start + offset] ^ 0xff);
		WriteFile(archive, data);
		return;
	}
	FAIL() << entry << " is not in " << archive;
}

std::vector<std::string> EntriesOf(const std::string& archive)
{
	std::string output;
	RunProgram({"unzip", "-Z1", archive}, "/", &output);
	std::vector<std::string> names;
	std::istringstream in(output);
	for (std::string line; std::getline(in, line);)
		names.push_back(line);
	std::sort(names.begin(), names.end());
	return names;
}

void RunPython(const std::string& script, const std::vector<std::string>& args)
{
	std::vector<std::string> argv{"python3", "-c", script};
	argv.insert(argv.end(), args.begin(), args.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, "/", &output), 0) << output;
}

void ListArchive(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
}

void PendEntries(Engine& engine, const std::vector<std::string>& names)
{
	for (const std::string& name : names) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
}

void RenameEntries(const std::string& archive,
	const std::vector<std::pair<std::string, std::string>>& renames)
{
	std::string notes;
	ASSERT_EQ(RunProgram({"zipnote", archive}, "/", &notes), 0) << notes;
	// zipnote -w reads "@=NEW" after an entry's "@ NAME" line as its new name.
	for (const auto& [from, to] : renames) {
		std::string line = "@ " + from + "\n";
		size_t at = notes.find(line);
		ASSERT_NE(at, std::string::npos) << from;
		notes.insert(at + line.size(), "@=" + to + "\n");
	}
	std::string edited = archive + ".notes";
	WriteFile(edited, notes);
	std::string output;
	ASSERT_EQ(RunProgram({"sh", "-c", "zipnote -w \"$0\" < \"$1\"", archive, edited}, "/",
		&output), 0) << output;
	std::filesystem::remove(edited);
}

std::vector<std::string> AlertTexts(const ScriptedDialogs& dialogs)
{
	std::vector<std::string> texts;
	for (const auto& alert : dialogs.Alerts())
		texts.push_back(alert.text);
	return texts;
}

void Open(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
}

void Pend(Engine& engine, const std::vector<std::string>& names)
{
	for (const std::string& name : names) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
}
