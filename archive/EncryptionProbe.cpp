#include "archive/EncryptionProbe.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/support/SupportDefs.h"

namespace {

constexpr uint32 kEndSignature = 0x06054b50;
constexpr uint32 kEnd64LocatorSignature = 0x07064b50;
constexpr uint32 kEnd64Signature = 0x06064b50;
constexpr uint32 kCentralSignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
// The end record may be followed by a comment of up to 64 KiB.
constexpr size_t kEndSearch = kEndSize + 0xFFFF;
constexpr size_t kBlock = 1 << 16;
// Bit 0: encrypted; bit 6: strong encryption; bit 13: the central directory is encrypted.
constexpr uint16 kEncryptionFlags = 0x0001 | 0x0040 | 0x2000;
// Info-ZIP's Unicode Path extra field: the name in UTF-8, which unzip takes.
constexpr uint16 kUnicodePathField = 0x7075;

uint16 Get16(const unsigned char* p) { return uint16(p[0] | p[1] << 8); }
uint32 Get32(const unsigned char* p) { return uint32(Get16(p)) | uint32(Get16(p + 2)) << 16; }
uint64 Get64(const unsigned char* p) { return uint64(Get32(p)) | uint64(Get32(p + 4)) << 32; }

bool ReadAt(int fd, unsigned char* into, size_t size, uint64 offset)
{
	while (size > 0) {
		ssize_t got = pread(fd, into, size, off_t(offset));
		if (got <= 0)
			return false;
		into += got;
		size -= size_t(got);
		offset += uint64(got);
	}
	return true;
}

struct Directory {
	uint64 offset = 0;
	uint64 size = 0;
	uint64 entries = 0;
};

// Where the central directory is, as the end records say, moved by whatever precedes the
// archive (a self-extracting stub shifts every offset by its own length).
bool FindDirectory(int fd, uint64 fileSize, Directory* directory)
{
	size_t tail = size_t(std::min<uint64>(fileSize, kEndSearch));
	if (tail < kEndSize)
		return false;
	std::vector<unsigned char> buffer(tail);
	uint64 tailStart = fileSize - tail;
	if (!ReadAt(fd, buffer.data(), tail, tailStart))
		return false;
	size_t at = tail - kEndSize + 1;
	do {
		if (at-- == 0)
			return false;
	} while (Get32(&buffer[at]) != kEndSignature);
	const unsigned char* end = &buffer[at];
	uint64 endOffset = tailStart + at;
	directory->entries = Get16(end + 10);
	directory->size = Get32(end + 12);
	directory->offset = Get32(end + 16);
	uint64 recordsEnd = endOffset;
	if (directory->entries == 0xFFFF || directory->size == 0xFFFFFFFF
		|| directory->offset == 0xFFFFFFFF) {
		unsigned char locator[20], end64[56];
		if (endOffset < sizeof locator || !ReadAt(fd, locator, sizeof locator, endOffset - 20)
			|| Get32(locator) != kEnd64LocatorSignature)
			return false;
		uint64 end64Offset = Get64(locator + 8);
		if (end64Offset + sizeof end64 > fileSize
			|| !ReadAt(fd, end64, sizeof end64, end64Offset) || Get32(end64) != kEnd64Signature)
			return false;
		directory->entries = Get64(end64 + 32);
		directory->size = Get64(end64 + 40);
		directory->offset = Get64(end64 + 48);
		recordsEnd = endOffset - 20 - sizeof end64;
	}
	if (directory->size > recordsEnd)
		return false;
	// The directory ends where the end records begin.
	directory->offset = recordsEnd - directory->size;
	return true;
}

// Whether the entry's stored name or its Unicode Path field may make unzip know it otherwise.
bool MayHaveOtherName(const unsigned char* header)
{
	size_t nameLength = Get16(header + 28), extraLength = Get16(header + 30);
	const unsigned char* name = header + kCentralSize;
	for (size_t i = 0; i < nameLength; i++)
		if (name[i] >= 0x80)
			return true;
	const unsigned char* extra = name + nameLength;
	for (size_t at = 0; at + 4 <= extraLength;) {
		if (Get16(extra + at) == kUnicodePathField)
			return true;
		at += 4 + Get16(extra + at + 2);
	}
	return false;
}

}

EncryptionProbe ProbeEncryption(const std::string& archive)
{
	return ProbeCentralDirectory(archive).encryption;
}

CentralDirectoryProbe ProbeCentralDirectory(const std::string& archive)
{
	CentralDirectoryProbe maybe;
	CentralDirectoryProbe found{EncryptionProbe::kNone, false};
	int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return maybe;
	struct Closer {
		int fd;
		~Closer() { close(fd); }
	} closer{fd};
	struct stat st;
	Directory directory;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
		|| !FindDirectory(fd, uint64(st.st_size), &directory))
		return maybe;
	// Read block by block; a header that straddles two blocks is carried over.
	std::vector<unsigned char> buffer;
	buffer.reserve(kBlock + kCentralSize + 3 * 0xFFFF);
	uint64 next = directory.offset, end = directory.offset + directory.size;
	size_t at = 0;
	uint64 seen = 0;
	for (;;) {
		if (buffer.size() - at < kCentralSize) {
			if (next >= end)
				break;
			buffer.erase(buffer.begin(), buffer.begin() + long(at));
			at = 0;
			size_t size = size_t(std::min<uint64>(kBlock, end - next));
			size_t old = buffer.size();
			buffer.resize(old + size);
			if (!ReadAt(fd, buffer.data() + old, size, next))
				return maybe;
			next += size;
			continue;
		}
		const unsigned char* header = &buffer[at];
		if (Get32(header) != kCentralSignature)
			return maybe;
		if (Get16(header + 8) & kEncryptionFlags)
			found.encryption = EncryptionProbe::kMaybe;
		size_t length = kCentralSize + Get16(header + 28) + Get16(header + 30)
			+ Get16(header + 32);
		if (buffer.size() - at < length) {
			if (next >= end)
				return maybe;
			// Let the next block in before stepping over this header's names.
			size_t size = size_t(std::min<uint64>(kBlock, end - next));
			size_t old = buffer.size();
			buffer.resize(old + size);
			if (!ReadAt(fd, buffer.data() + old, size, next))
				return maybe;
			next += size;
			continue;
		}
		found.otherNames = found.otherNames || MayHaveOtherName(header);
		// Both known: the rest cannot change either answer.
		if (found.otherNames && found.encryption == EncryptionProbe::kMaybe)
			return found;
		at += length;
		seen++;
	}
	// Every entry the end record announces was looked at, and nothing else lay there.
	if (seen != directory.entries || at != buffer.size())
		return maybe;
	return found;
}
