/*
 * Writes typed attributes to real files through BNode and reads them back, so the scratch folder
 * must lie on a file system with user extended attributes. Some tests go around BNode with
 * setxattr and getxattr, to plant a value without a type or to see the stored bytes; there the
 * name carries a "user." prefix that BNode leaves out. ReadAttr and WriteAttr return a byte count
 * or a negative status, so one comparison covers both success and failure.
 */
#include "kit/storage/Node.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/xattr.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/NodeInfo.h"
#include "kit/support/TypeConstants.h"

namespace {

std::string raw_xattr(const std::string& path, const char* name)
{
	char buffer[1024];
	ssize_t size = getxattr(path.c_str(), name, buffer, sizeof(buffer));
	return size < 0 ? std::string("<none>") : std::string(buffer, size_t(size));
}

// Asks for the size first, then reads that many bytes under the type just reported. The "?"
// filling shows up in the result if ReadAttr claims more bytes than it wrote, and "<short>" means
// that its count differs from the size.
std::string read_whole(const BNode& node, const char* name, attr_info* info)
{
	if (node.GetAttrInfo(name, info) != B_OK)
		return "<none>";
	std::string value(size_t(info->size), '?');
	ssize_t read = node.ReadAttr(name, info->type, 0, value.data(), value.size());
	return read == info->size ? value : "<short>";
}

} // namespace

TEST(NodeAttributes, RoundTripWithTheirType)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	BNode node((tmp / "file").c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	// Four different bytes, so a swapped or lost one is noticed.
	const int32 number = 0x01020304;
	struct Case {
		const char* name;
		type_code type;
		// Strings with a zero byte are built with an explicit length, as a plain literal would end
		// at the zero: "hello" with its zero is 6 bytes.
		std::string value;
	} cases[] = {
		{"comment", B_STRING_TYPE, std::string("hello\0", 6)},
		{"count", B_INT32_TYPE, std::string(reinterpret_cast<const char*>(&number), 4)},
		{"raw", B_RAW_TYPE, "\x01\x02\xff"},
		{"looks typed", B_RAW_TYPE, std::string("\0VZAMIMSxyz", 11)},
		{"empty", B_MIME_STRING_TYPE, ""},
		{"empty raw", B_RAW_TYPE, ""},
		{"odd type", 0xdeadbeef, "v"},
	};
	for (const Case& c : cases)
		ASSERT_EQ(node.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
			ssize_t(c.value.size())) << c.name;
	// A fresh node sees what the first wrote.
	BNode again((tmp / "file").c_str());
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		attr_info info;
		EXPECT_EQ(read_whole(again, c.name, &info), c.value);
		EXPECT_EQ(info.type, c.type);
		// The size counts the value alone, without anything kept for the type: 4 for "count", 0
		// for the two empty ones.
		EXPECT_EQ(info.size, off_t(c.value.size()));
	}
}

TEST(NodeAttributes, LeaveValuesOfOtherProgramsAsRawBytes)
{
	ScratchFolder tmp;
	std::string path = tmp / "archive";
	WriteFile(path, "");
	// 15 is the length without a terminating zero, the way other programs store it. No type is
	// recorded, so BNode reports raw bytes.
	ASSERT_EQ(setxattr(path.c_str(), "user.mime_type", "application/zip", 15, 0), 0);
	BNode node(path.c_str());
	attr_info info;
	EXPECT_EQ(read_whole(node, "mime_type", &info), "application/zip");
	EXPECT_EQ(info.type, B_RAW_TYPE);
	// Writing back what was read, under the type read, changes no byte on disk.
	std::string value = read_whole(node, "mime_type", &info);
	ASSERT_EQ(node.WriteAttr("mime_type", info.type, 0, value.data(), value.size()), 15);
	EXPECT_EQ(raw_xattr(path, "user.mime_type"), "application/zip");
	char type[B_MIME_TYPE_LENGTH];
	BNodeInfo nodeInfo(&node);
	// The stored value has no terminating zero, so GetType has to add one for the string
	// comparison below.
	ASSERT_EQ(nodeInfo.GetType(type), B_OK);
	EXPECT_STREQ(type, "application/zip");
}

TEST(NodeAttributes, ReadAndWriteAtOffsets)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	BNode node((tmp / "file").c_str());
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "abcdef", 6), 6);
	// A write past offset 0 changes the value in place: "abcdef" becomes "abXYef". The next one,
	// at 8, lies beyond those 6 bytes, so bytes 6 and 7 are filled with zeros and the value grows
	// to 9.
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 2, "XY", 2), 2);
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 8, "Z", 1), 1);
	attr_info info;
	EXPECT_EQ(read_whole(node, "a", &info), std::string("abXYef\0\0Z", 9));
	char part[4] = {};
	EXPECT_EQ(node.ReadAttr("a", B_STRING_TYPE, 1, part, 3), 3);
	EXPECT_EQ(std::string(part, 3), "bXY");
	// Reading past the end is no error and gives 0 bytes, while a negative offset is refused.
	EXPECT_EQ(node.ReadAttr("a", B_STRING_TYPE, 100, part, 3), 0);
	// A write at offset 0 replaces the whole value.
	ASSERT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "q", 1), 1);
	EXPECT_EQ(read_whole(node, "a", &info), "q");
	EXPECT_EQ(node.ReadAttr("a", B_STRING_TYPE, -1, part, 1), B_BAD_VALUE);
	// The value would have to grow to over 1 MiB, and Linux allows an attribute 64 KiB.
	EXPECT_EQ(node.WriteAttr("a", B_STRING_TYPE, 1 << 20, "q", 1), B_BAD_VALUE);
}

TEST(NodeAttributes, MissingOnesAndRemoval)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	BNode node((tmp / "file").c_str());
	char buffer[8];
	attr_info info;
	EXPECT_EQ(node.ReadAttr("none", B_RAW_TYPE, 0, buffer, sizeof(buffer)), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.GetAttrInfo("none", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.RemoveAttr("none"), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(node.WriteAttr("x", B_RAW_TYPE, 0, "1", 1), 1);
	EXPECT_EQ(node.RemoveAttr("x"), B_OK);
	EXPECT_EQ(node.GetAttrInfo("x", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(node.WriteAttr("", B_RAW_TYPE, 0, "1", 1), B_BAD_VALUE);
	// Linux allows 255 bytes for a name, its namespace prefix included.
	EXPECT_EQ(node.WriteAttr(std::string(260, 'n').c_str(), B_RAW_TYPE, 0, "1", 1),
		B_NAME_TOO_LONG);
}

TEST(NodeAttributes, NamesAreListedOnceEachAndOnlyTheUserOnes)
{
	ScratchFolder tmp;
	std::string path = tmp / "file";
	WriteFile(path, "");
	// Another namespace, which root may write; it must not show up.
	setxattr(path.c_str(), "trusted.hidden", "1", 1, 0);
	BNode node(path.c_str());
	// The last name is a single byte that is not valid UTF-8: names are plain bytes.
	std::set<std::string> written = {"one", "two words", "-dash", "\xff"};
	for (const std::string& name : written)
		ASSERT_EQ(node.WriteAttr(name.c_str(), B_INT8_TYPE, 0, "1", 1), 1);
	// The second pass shows that RewindAttrs starts the listing over after it has run to its end.
	for (int pass = 0; pass < 2; pass++) {
		// A multiset, because a set would hide a name listed twice.
		std::multiset<std::string> seen;
		char name[B_ATTR_NAME_LENGTH];
		while (node.GetNextAttrName(name) == B_OK)
			seen.insert(name);
		EXPECT_EQ(seen, std::multiset<std::string>(written.begin(), written.end()));
		EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
		ASSERT_EQ(node.RewindAttrs(), B_OK);
	}
}

TEST(NodeAttributes, StringsKeepTheirTerminatingZero)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	BNode node((tmp / "file").c_str());
	BString text("caf\xc3\xa9");
	ASSERT_EQ(node.WriteAttrString("note", &text), B_OK);
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("note", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	// Five bytes of text, as the last letter takes two in UTF-8, and the zero.
	EXPECT_EQ(info.size, 6);
	BString back;
	ASSERT_EQ(node.ReadAttrString("note", &back), B_OK);
	EXPECT_EQ(back, text);
}

TEST(NodeAttributes, UnsupportedWhereTheFileSystemHasNone)
{
	// Our own process's name: writable by us, on a file system without attributes.
	BNode node("/proc/self/comm");
	if (node.InitCheck() != B_OK)
		GTEST_SKIP() << "no /proc here";
	EXPECT_EQ(node.WriteAttr("x", B_RAW_TYPE, 0, "1", 1), B_UNSUPPORTED);
	EXPECT_EQ(node.RemoveAttr("x"), B_UNSUPPORTED);
}

TEST(Node, OpensThroughLinksAndCopiesIndependently)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	ASSERT_EQ(symlink("file", (tmp / "link").c_str()), 0);
	BNode viaLink((tmp / "link").c_str());
	ASSERT_EQ(viaLink.InitCheck(), B_OK);
	// The node is the link's target, so the attribute below lands on the file.
	EXPECT_TRUE(viaLink.IsFile());
	ASSERT_EQ(viaLink.WriteAttr("k", B_RAW_TYPE, 0, "v", 1), 1);
	BNode copy(viaLink);
	// The copy has to keep the file open by itself once the original lets go.
	viaLink.Unset();
	attr_info info;
	EXPECT_EQ(read_whole(copy, "k", &info), "v");
	EXPECT_EQ(BNode((tmp / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(viaLink.WriteAttr("k", B_RAW_TYPE, 0, "v", 1), B_NO_INIT);
}

TEST(Node, OpensAFifoWithoutWaiting)
{
	ScratchFolder tmp;
	ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
	// Without a writer, a plain blocking open for reading would never return.
	BNode node((tmp / "fifo").c_str());
	EXPECT_EQ(node.InitCheck(), B_OK);
}
