/*
 * Checks BFile on real files: reading, writing and seeking, what each open mode allows, the
 * permissions of new files, error codes, and how copies behave. Results are mostly confirmed by
 * reading the file back by path or by asking the system about the open descriptor, independently
 * of the object under test.
 */
#include "kit/storage/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Entry.h"

namespace {

// The descriptor flags of the one descriptor of this process open on path, or -1.
int descriptor_flags_for(const std::string& path)
{
	int flags = -1;
	DIR* fds = opendir("/proc/self/fd");
	if (fds == nullptr)
		return -1;
	// Each entry is a link from a descriptor number to the file it has open. The dot entries are
	// not links, so readlink() fails on them and they are passed over.
	while (dirent* entry = readdir(fds)) {
		char target[4096];
		std::string link = std::string("/proc/self/fd/") + entry->d_name;
		ssize_t length = readlink(link.c_str(), target, sizeof(target));
		// readlink() does not end its result with a zero, so the length has to be used. If several
		// descriptors matched, the last would win, hence the need for just one.
		if (length > 0 && std::string(target, size_t(length)) == path)
			flags = fcntl(atoi(entry->d_name), F_GETFD);
	}
	closedir(fds);
	return flags;
}

} // namespace

TEST(File, WritesReadsSeeksAndSizes)
{
	ScratchFolder tmp;
	std::string path = tmp / "data";
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_TRUE(file.IsReadable());
	EXPECT_TRUE(file.IsWritable());
	std::string big(200000, 'z');
	ASSERT_EQ(file.Write(big.data(), big.size()), ssize_t(big.size()));
	off_t size = 0;
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, off_t(big.size()));
	EXPECT_EQ(file.Position(), off_t(big.size()));
	EXPECT_EQ(file.Seek(0, SEEK_SET), 0);
	// Ten bytes more than the file holds, so the read must stop at the end and report the 200000
	// bytes it got.
	std::string back(big.size() + 10, '\0');
	EXPECT_EQ(file.Read(back.data(), back.size()), ssize_t(big.size()));
	ASSERT_EQ(file.WriteAt(1, "AB", 2), 2);
	char two[2];
	ASSERT_EQ(file.ReadAt(1, two, 2), 2);
	EXPECT_EQ(std::string(two, 2), "AB");
	// Cuts the file after the first z and the AB written at offset 1, which leaves "zAB".
	ASSERT_EQ(file.SetSize(3), B_OK);
	ASSERT_EQ(file.Sync(), B_OK);
	EXPECT_EQ(ReadFile(path), "zAB");
	// 99 is no valid origin for a seek.
	EXPECT_EQ(file.Seek(0, 99), B_BAD_VALUE);
}

TEST(File, HonoursOpenModes)
{
	ScratchFolder tmp;
	std::string path = tmp / "f";
	WriteFile(path, "old");
	ASSERT_EQ(symlink("absent", (tmp / "dangling").c_str()), 0);
	MakeDir(tmp / "dir");

	EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(),
		B_FILE_EXISTS);
	// Never creates through a link when the entry must be new.
	EXPECT_EQ(BFile((tmp / "dangling").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS)
		.InitCheck(), B_FILE_EXISTS);
	// Opening through the dangling link must not have created its target.
	EXPECT_FALSE(BEntry((tmp / "absent").c_str()).Exists());
	EXPECT_EQ(BFile((tmp / "missing").c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BFile((tmp / "dir").c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
	// A mode bit that the class does not accept is refused rather than ignored.
	EXPECT_EQ(BFile(path.c_str(), 0x40000000).InitCheck(), B_BAD_VALUE);

	{
		// The block closes the file before its content is read back. The same holds for the blocks
		// below.
		BFile append(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
		ASSERT_EQ(append.Write("+", 1), 1);
	}
	EXPECT_EQ(ReadFile(path), "old+");
	{
		BFile readOnly(path.c_str(), B_READ_ONLY);
		EXPECT_FALSE(readOnly.IsWritable());
		EXPECT_LT(readOnly.Write("x", 1), 0);
	}
	{
		// Opening alone empties the file; nothing is written.
		BFile erase(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
		ASSERT_EQ(erase.InitCheck(), B_OK);
	}
	EXPECT_EQ(ReadFile(path), "");
}

TEST(File, CreatesWithTheUsualPermissions)
{
	ScratchFolder tmp;
	// The mask belongs to the whole process, so it is fixed for this one call and restored before
	// any assertion can leave the test. With 022 masked out, 0666 becomes 0644.
	mode_t old = umask(022);
	BFile file((tmp / "new").c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	umask(old);
	ASSERT_EQ(file.InitCheck(), B_OK);
	mode_t permissions = 0;
	ASSERT_EQ(file.GetPermissions(&permissions), B_OK);
	EXPECT_EQ(permissions, 0644u);
}

TEST(File, ReportsAFullDevice)
{
	// On Linux this device fails every write as if the disk were full.
	BFile full("/dev/full", B_WRITE_ONLY);
	if (full.InitCheck() != B_OK)
		GTEST_SKIP() << "no /dev/full here";
	EXPECT_EQ(full.Write("x", 1), B_DEVICE_FULL);
	EXPECT_EQ(full.WriteAt(0, "x", 1), B_DEVICE_FULL);
}

TEST(File, DescriptorIsCloseOnExec)
{
	ScratchFolder tmp;
	std::string path = tmp / "f";
	BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	int flags = descriptor_flags_for(path);
	ASSERT_GE(flags, 0);
	EXPECT_TRUE(flags & FD_CLOEXEC);
	BFile copy(file);
	// The original is closed first so that the copy's descriptor is the only one open on the path,
	// as the helper requires. A duplicated descriptor does not inherit the flag by itself.
	file.Unset();
	flags = descriptor_flags_for(path);
	ASSERT_GE(flags, 0);
	EXPECT_TRUE(flags & FD_CLOEXEC);
}

TEST(File, CopyHasItsOwnPosition)
{
	ScratchFolder tmp;
	std::string path = tmp / "f";
	WriteFile(path, "abcdef");
	BFile file(path.c_str(), B_READ_ONLY);
	char c;
	ASSERT_EQ(file.Read(&c, 1), 1);
	BFile copy(file);
	// The original has read one byte, yet the copy starts at 'a'. Had they shared one position,
	// the copy would have read 'b' and the original then 'c'.
	ASSERT_EQ(copy.Read(&c, 1), 1);
	EXPECT_EQ(c, 'a');
	ASSERT_EQ(file.Read(&c, 1), 1);
	EXPECT_EQ(c, 'b');
}
