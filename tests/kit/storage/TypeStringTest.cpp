/*
 * Checks which type string an entry gets: folders, mount roots and links by what they are,
 * archives by their first bytes or their user.mime_type attribute, and the rest as a plain file.
 * Each test makes real entries and asks through type_of, which turns a path into an entry_ref
 * first.
 */
#include "kit/storage/TypeString.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

BString type_of(const std::string& path)
{
	entry_ref ref;
	// The marker tells a call that succeeded without writing a type from one that failed.
	BString type("<unset>");
	if (get_ref_for_path(path.c_str(), &ref) != B_OK || get_type_string(ref, &type) != B_OK)
		return "<error>";
	return type;
}

} // namespace

TEST(TypeString, NamesFoldersVolumesArchivesAndTheRest)
{
	ScratchFolder tmp;
	MakeDir(tmp / "folder");
	WriteFile(tmp / "local.zip", std::string("PK\x03\x04", 4) + "rest of an archive");
	// 4 + 18 = 22 bytes, the length of the end record that makes up a zip archive with no entries.
	WriteFile(tmp / "empty archive", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
	WriteFile(tmp / "spanned", std::string("PK\x07\x08", 4) + "...");
	WriteFile(tmp / "short", "PK");
	WriteFile(tmp / "other PK", std::string("PK\x01\x02", 4));
	// The name ends in .zip but the content has no signature, and the content decides.
	WriteFile(tmp / "text.zip", "just text");
	WriteFile(tmp / "empty", "");
	WriteFile(tmp / "tagged", "no signature");
	// 15 counts the text without its terminating zero and the 16 below includes it; both forms
	// must be recognised.
	ASSERT_EQ(setxattr((tmp / "tagged").c_str(), "user.mime_type", "application/zip", 15, 0), 0);
	WriteFile(tmp / "tagged with zero", "no signature");
	ASSERT_EQ(setxattr((tmp / "tagged with zero").c_str(), "user.mime_type", "application/zip",
		16, 0), 0);
	WriteFile(tmp / "tagged otherwise", "no signature");
	// A tag naming another type is not passed on: the expected result is the plain file type, not
	// text/plain.
	ASSERT_EQ(setxattr((tmp / "tagged otherwise").c_str(), "user.mime_type", "text/plain", 10,
		0), 0);
	ASSERT_EQ(symlink("local.zip", (tmp / "link to zip").c_str()), 0);
	ASSERT_EQ(symlink("folder", (tmp / "link to folder").c_str()), 0);
	// A plain open to look for a signature would block here, as nothing writes to the FIFO.
	ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
	struct Case {
		std::string path;
		const char* type;
	} cases[] = {
		{tmp / "folder", B_DIRECTORY_MIME_TYPE},
		{"/", B_VOLUME_MIME_TYPE},
		{tmp / "local.zip", B_ZIP_MIME_TYPE},
		{tmp / "empty archive", B_ZIP_MIME_TYPE},
		{tmp / "spanned", B_ZIP_MIME_TYPE},
		{tmp / "short", B_FILE_MIME_TYPE},
		{tmp / "other PK", B_FILE_MIME_TYPE},
		{tmp / "text.zip", B_FILE_MIME_TYPE},
		{tmp / "empty", B_FILE_MIME_TYPE},
		{tmp / "tagged", B_ZIP_MIME_TYPE},
		{tmp / "tagged with zero", B_ZIP_MIME_TYPE},
		{tmp / "tagged otherwise", B_FILE_MIME_TYPE},
		{tmp / "link to zip", B_SYMLINK_MIME_TYPE},
		{tmp / "link to folder", B_SYMLINK_MIME_TYPE},
		{tmp / "fifo", B_FILE_MIME_TYPE},
	};
	for (const Case& c : cases)
		EXPECT_EQ(type_of(c.path), c.type) << c.path;
}

TEST(TypeString, OtherMountRootsAreVolumesToo)
{
	struct stat st;
	if (stat("/proc/self", &st) != 0)
		GTEST_SKIP() << "no /proc here";
	EXPECT_EQ(type_of("/proc"), B_VOLUME_MIME_TYPE);
	// A folder within the same mount as /proc, so it is an ordinary directory and not a volume.
	EXPECT_EQ(type_of("/proc/self/fdinfo"), B_DIRECTORY_MIME_TYPE);
}

TEST(TypeString, MissingEntryIsAnError)
{
	ScratchFolder tmp;
	entry_ref ref;
	// Making a ref succeeds though the entry is missing, so the error below comes from
	// get_type_string.
	ASSERT_EQ(get_ref_for_path((tmp / "missing").c_str(), &ref), B_OK);
	BString type;
	EXPECT_EQ(get_type_string(ref, &type), B_ENTRY_NOT_FOUND);
}
