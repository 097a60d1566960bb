/*
 * Builds, damages and reads back zip archives for tests, and drives the engine on them. Ordinary
 * fixtures go through programs such as zip and zipnote by way of RunProgram; the stored ones are
 * written byte by byte, with local records and the central directory gathered side by side and
 * joined at the end. TraditionalKeys serves both sides of the encryption: the writer encrypts a
 * header and content with it, and the password check decrypts that header again. Trouble is
 * reported as gtest failures, and a fatal one leaves just the helper, so the calling test runs on
 * unless it checks.
 */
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
		// Cuts off root and the separator after it, so root must come without a trailing "/", or
		// each path would lose its first character.
		std::string relative = entry.path().string().substr(root.size() + 1);
		// is_directory follows links, hence the second test: a link to a folder is listed like a
		// file, and the iterator does not descend into it.
		out.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
	}
	std::sort(out.begin(), out.end());
	return out;
}

void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries)
{
	// The "--" ends the options, so a name such as "-x" is taken as a file. "-D" therefore has to
	// go in before it, right after "-q".
	std::vector<std::string> argv{"zip", "-q", archive, "--"};
	if (!directoryEntries)
		argv.insert(argv.begin() + 2, "-D");
	argv.insert(argv.end(), names.begin(), names.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, folder, &output), 0) << output;
}

namespace {

// Appends the low bytes of value, lowest first, as zip stores its numbers: 0x031e in 2 bytes
// becomes 1e 03. Higher bytes are dropped without notice.
void put(std::string* out, uint64_t value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out->push_back(char((value >> (8 * i)) & 0xff));
}

}

namespace {

// zip's traditional encryption: three keys that every plain byte moves on, and a stream
// byte drawn from the third.
class TraditionalKeys {
public:
	explicit TraditionalKeys(const std::string& password)
	{
		for (char c : password)
			Update(uint8_t(c));
	}

	uint8_t Encrypt(uint8_t plain)
	{
		// The stream byte is drawn before the keys move, and they move on the plain byte. Decrypt
		// has to recover that byte first to keep in step.
		uint8_t coded = plain ^ Stream();
		Update(plain);
		return coded;
	}

	uint8_t Decrypt(uint8_t coded)
	{
		uint8_t plain = coded ^ Stream();
		Update(plain);
		return plain;
	}

	// One step of the CRC-32 register, without the inversions around a whole checksum.
	static uint32_t Step(uint32_t crc, uint8_t byte)
	{
		crc ^= byte;
		// The subtraction makes a mask of the low bit: all ones when it is set, so the polynomial
		// is mixed in, and zero otherwise.
		for (int bit = 0; bit < 8; bit++)
			crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
		return crc;
	}

private:
	void Update(uint8_t plain)
	{
		fKeys[0] = Step(fKeys[0], plain);
		// Unsigned arithmetic wraps modulo 2^32, which the cipher relies on. The order matters
		// too: each key is computed from the new value of the one before.
		fKeys[1] = (fKeys[1] + (fKeys[0] & 0xff)) * 134775813u + 1;
		fKeys[2] = Step(fKeys[2], uint8_t(fKeys[1] >> 24));
	}

	uint8_t Stream() const
	{
		// With t held to 16 bits the product is at most 65535 * 65534, which still fits in 32
		// bits.
		uint32_t t = (fKeys[2] | 2) & 0xffff;
		return uint8_t((t * (t ^ 1)) >> 8);
	}

	// The cipher's fixed starting values. The keys run on with every byte, so each entry needs a
	// fresh object.
	uint32_t fKeys[3] = {0x12345678, 0x23456789, 0x34567890};
};

uint32_t Crc32(const std::string& data)
{
	// Starts from all ones and inverts at the end: "123456789" gives 0xcbf43926, and no data at
	// all gives 0.
	uint32_t crc = 0xffffffffu;
	for (char c : data)
		crc = TraditionalKeys::Step(crc, uint8_t(c));
	return ~crc;
}

// The traditional encryption's header: eleven bytes of no meaning, then the byte a password
// is checked against.
constexpr size_t kEncryptionHeader = 12;

}

void MakeStoredArchive(const std::string& archive, const std::vector<StoredEntry>& entries)
{
	// The year counts from 1980 in the bits above the month and day: 46 + 1980 is 2026.
	const uint32_t kDate = (46u << 9) | (1u << 5) | 1u;  // 2026-01-01
	std::string data, directory;
	// Runs on from one entry to the next, so two encrypted entries do not share the same header
	// bytes.
	uint32_t seed = 20260101;
	for (const StoredEntry& entry : entries) {
		uint32_t crc = entry.content.empty() ? 0 : Crc32(entry.content);
		std::string body = entry.content;
		// Asks whether there is a password, not whether it has characters: an empty one still
		// encrypts, with the keys at their starting values.
		if (entry.password) {
			std::string header;
			for (size_t i = 0; i + 1 < kEncryptionHeader; i++) {
				seed = seed * 1103515245u + 12345u;
				header.push_back(char(seed >> 16));
			}
			// No data descriptor: the check byte is the CRC's high byte.
			header.push_back(char(crc >> 24));
			TraditionalKeys keys(*entry.password);
			body.clear();
			// Header and content pass through one key stream, so the body is 12 bytes longer than
			// the content: 5 bytes of content give a stored size of 17 beside a plain size of 5.
			for (char c : header + entry.content)
				body.push_back(char(keys.Encrypt(uint8_t(c))));
		}
		uint64_t version = entry.password ? 20 : 10;
		uint64_t flags = entry.password ? 1 : 0;
		// Taken before the local record is appended, because the directory must point at that
		// record's first byte.
		uint64_t offset = data.size();
		put(&data, 0x04034b50, 4);
		put(&data, version, 2);
		put(&data, flags, 2);
		put(&data, 0, 2);        // stored
		put(&data, 0, 2);        // time
		put(&data, kDate, 2);
		put(&data, crc, 4);
		put(&data, body.size(), 4);
		put(&data, entry.content.size(), 4);
		put(&data, entry.name.size(), 2);
		put(&data, 0, 2);
		data += entry.name;
		data += body;

		put(&directory, 0x02014b50, 4);
		put(&directory, 0x031e, 2);  // made on Unix
		put(&directory, version, 2);
		put(&directory, flags, 2);
		put(&directory, 0, 2);
		put(&directory, 0, 2);
		put(&directory, kDate, 2);
		put(&directory, crc, 4);
		put(&directory, body.size(), 4);
		put(&directory, entry.content.size(), 4);
		put(&directory, entry.name.size(), 2);
		put(&directory, 0, 2);   // extra
		put(&directory, 0, 2);   // comment
		put(&directory, 0, 2);   // disk
		put(&directory, 0, 2);   // internal attributes
		// The Unix mode, a regular file with rw-r--r--, sits in the upper half. The cast comes
		// before the shift because the result does not fit a signed 32-bit int.
		put(&directory, uint64_t(0100644) << 16, 4);
		put(&directory, offset, 4);
		directory += entry.name;
	}
	uint64_t directoryOffset = data.size();
	data += directory;
	uint64_t count = entries.size();
	// 0xffff in the plain count is itself the mark for "see the zip64 record", so exactly 65535
	// entries need that record already.
	bool zip64 = count >= 0xffff;
	if (zip64) {
		uint64_t record = data.size();
		put(&data, 0x06064b50, 4);
		// The size of what follows this field in the record: 2 + 2 + 4 + 4 + 4 * 8 = 44. Adding a
		// field means changing it.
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
		// The locator holds the record's offset, which is how a reader coming from the end of the
		// file finds it.
		put(&data, record, 8);
		put(&data, 1, 4);
	}
	put(&data, 0x06054b50, 4);
	put(&data, 0, 2);
	put(&data, 0, 2);
	put(&data, zip64 ? 0xffff : count, 2);
	put(&data, zip64 ? 0xffff : count, 2);
	// Size and offset stay in 4 bytes even with zip64, so the whole archive has to stay below 4
	// GiB.
	put(&data, directory.size(), 4);
	put(&data, directoryOffset, 4);
	put(&data, 0, 2);
	WriteFile(archive, data);
}

void MakeArchiveOfEmptyFiles(const std::string& archive, const std::vector<std::string>& names)
{
	std::vector<StoredEntry> entries;
	entries.reserve(names.size());
	for (const std::string& name : names)
		entries.push_back({name, "", std::nullopt});
	MakeStoredArchive(archive, entries);
}

bool PassesPasswordCheck(const std::string& archive, const std::string& entry,
	const std::string& password)
{
	std::string data = ReadFile(archive);
	auto field = [&](size_t at, int bytes) {
		uint32_t value = 0;
		// The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the
		// higher bytes.
		for (int i = 0; i < bytes; i++)
			value |= uint32_t(uint8_t(data[at + i])) << (8 * i);
		return value;
	};
	// Walks the local headers by their signature. The size test keeps the 30 fixed bytes readable;
	// a signature that turns up inside data is passed over unless the entry's name follows it too.
	for (size_t at = data.find("PK\x03\x04"); at != std::string::npos && at + 30 <= data.size();
			at = data.find("PK\x03\x04", at + 4)) {
		size_t nameSize = field(at + 26, 2), extraSize = field(at + 28, 2);
		size_t start = at + 30 + nameSize + extraSize;
		if (nameSize != entry.size() || data.compare(at + 30, nameSize, entry) != 0
				|| start + kEncryptionHeader > data.size())
			continue;
		uint32_t flags = field(at + 6, 2);
		if ((flags & 1) == 0)
			return false;
		TraditionalKeys keys(password);
		uint8_t last = 0;
		// All twelve bytes must be decrypted in order, since each one moves the keys, though just
		// the last is compared.
		for (size_t i = 0; i < kEncryptionHeader; i++)
			last = keys.Decrypt(uint8_t(data[start + i]));
		// With a data descriptor the CRC is not known ahead: the time's high byte stands in.
		uint32_t check = (flags & 8) ? field(at + 10, 2) >> 8 : field(at + 14, 4) >> 24;
		return last == (check & 0xff);
	}
	ADD_FAILURE() << entry << " is not in " << archive;
	return false;
}

std::string WrongPasswordThatPasses(const std::string& archive, const std::string& entry,
	const std::string& right, const std::vector<std::string>& passedOver)
{
	// One in 256 passes: this many tries fail to find one about once in 10^17.
	for (int i = 0; i < 10000; i++) {
		std::string candidate = "n" + std::to_string(i);
		// The right password would pass as well, so it is ruled out first. The comparisons precede
		// the check because that reads the whole archive again for each candidate.
		if (candidate != right && std::find(passedOver.begin(), passedOver.end(), candidate)
				== passedOver.end() && PassesPasswordCheck(archive, entry, candidate))
			return candidate;
	}
	ADD_FAILURE() << "no wrong password passes the check of " << entry;
	return "";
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
		// The bound is the stored size, which for an encrypted entry includes its header: offsets
		// 0 to 11 hit the header, and content byte n is at n + 12.
		ASSERT_LT(offset, field(at + 18, 4)) << entry << " holds fewer bytes";
		// Inverting all eight bits is sure to change the byte, and a second call with the same
		// offset restores it.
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
	// Callers rely on this order for binary_search and set_difference.
	std::sort(names.begin(), names.end());
	return names;
}

void RunPython(const std::string& script, const std::vector<std::string>& args)
{
	// After -c, Python hands the script these arguments from sys.argv[1] on.
	std::vector<std::string> argv{"python3", "-c", script};
	argv.insert(argv.end(), args.begin(), args.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, "/", &output), 0) << output;
}


void RenameEntries(const std::string& archive,
	const std::vector<std::pair<std::string, std::string>>& renames)
{
	std::string notes;
	ASSERT_EQ(RunProgram({"zipnote", archive}, "/", &notes), 0) << notes;
	// zipnote -w reads "@=NEW" after an entry's "@ NAME" line as its new name.
	for (const auto& [from, to] : renames) {
		// The newline belongs to the search: without it "a" would also match the line of "a.txt".
		// Renaming "a" to "b" turns "@ a" into "@ a" followed by "@=b".
		std::string line = "@ " + from + "\n";
		size_t at = notes.find(line);
		ASSERT_NE(at, std::string::npos) << from;
		notes.insert(at + line.size(), "@=" + to + "\n");
	}
	std::string edited = archive + ".notes";
	WriteFile(edited, notes);
	std::string output;
	// The shell is there for the redirection. Both paths arrive as $0 and $1 rather than in the
	// script text, so spaces or quotes in them do no harm.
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
	// The path goes in first, as GoOpen is given none.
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
