// The filters as the panels call them: each entry's reference with its type string.

#include <gtest/gtest.h>
#include <string>

#include "kit/storage/Node.h"
#include "kit/storage/TypeString.h"
#include "panels/TDirFilter.h"
#include "panels/ZipFilter.h"
#include "tests/support/TestSupport.h"

namespace {

// One question put to both filters: an entry of the scratch folder, the type string to hand over
// with it, and the answer expected from each.
struct Entry {
	const char* name;
	const char* type;  // nullptr: the type the panel reports
	bool zipFilter;
	bool dirFilter;
};

}

TEST(Filters, ShowWhatEachPanelLists)
{
	ScratchFolder folder;
	// Names and contents are crossed on purpose: BACKUP.ZIP holds plain text and passes by its
	// name, while archive has no suffix and passes by the type found from its first bytes.
	folder.File("BACKUP.ZIP", "not a zip inside");
	folder.File("archive", "PK\3\4zip content");
	folder.File("notes.zip.txt", "text");
	folder.File("zip", "text");
	folder.File("caf\xc3\xa9 \xe2\x82\xac.zip", "text");
	folder.File("plain", "text");
	folder.File("real.zip", "PK\3\4zip content");
	folder.Folder("folder");
	folder.Link("to-folder", folder / "folder");
	folder.Link("to-zip", folder / "real.zip");
	folder.Link("to-zip.zip", folder / "real.zip");
	folder.Link("dangling", folder / "gone");
	folder.Link("dangling.zip", folder / "gone");
	// The rows for "plain" with a type of their own test the type string alone, because neither
	// the name nor the content of that file would let it through.
	const Entry entries[] = {
		{"BACKUP.ZIP", nullptr, true, false},
		{"BACKUP.ZIP", "text/plain", true, false},
		{"archive", nullptr, true, false},
		{"notes.zip.txt", nullptr, false, false},
		{"zip", nullptr, false, false},
		{"caf\xc3\xa9 \xe2\x82\xac.zip", nullptr, true, false},
		{"real.zip", nullptr, true, false},
		{"folder", nullptr, true, true},
		{"plain", B_VOLUME_MIME_TYPE, true, true},
		{"to-folder", nullptr, true, true},
		// A link is judged by where it leads, never by its name.
		{"to-zip", nullptr, false, false},
		{"to-zip.zip", nullptr, false, false},
		{"dangling", nullptr, false, false},
		{"dangling.zip", nullptr, false, false},
		// Type strings count as whole strings, letter case included.
		{"plain", "application/ZIP", false, false},
		{"plain", B_DIRECTORY_MIME_TYPE "-like", false, false},
		{"plain", "application/x-vnd.Be-director", false, false},
	};
	ZipFilter zips;
	TDirFilter folders;
	for (const Entry& entry : entries) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path((folder / entry.name).c_str(), &ref), B_OK);
		BString reported;
		ASSERT_EQ(get_type_string(ref, &reported), B_OK) << entry.name;
		// A row with its own type still goes through get_type_string above, so the entry has to be
		// readable in either case.
		std::string type = entry.type ? entry.type : reported.String();
		BNode node(&ref);
		// The stat stays zeroed, so the expected answers have to come from the reference, the node
		// and the type string.
		struct stat st = {};
		SCOPED_TRACE(std::string(entry.name) + " as " + type);
		EXPECT_EQ(zips.Filter(&ref, &node, &st, type.c_str()), entry.zipFilter);
		EXPECT_EQ(folders.Filter(&ref, &node, &st, type.c_str()), entry.dirFilter);
	}
}

// All four bytes count, the dot included: ".zip" is just long enough, "zip" is one byte short, and
// "a_zip" ends in "_zip", which fails on its first byte.
TEST(Filters, ZipSuffixIsTheLastFourBytesInAnyCase)
{
	const struct {
		const char* text;
		bool zip;
	} cases[] = {
		{"photos.zip", true}, {"Photos.ZIP", true}, {"a.Zip", true}, {".zip", true},
		{"/a/b.zIp", true}, {"photos", false}, {"zip", false}, {"", false},
		{"archive.zip.bak", false}, {"a.zi", false}, {"a_zip", false},
	};
	for (const auto& c : cases)
		EXPECT_EQ(ZipFilter::HasZipSuffix(c.text), c.zip) << c.text;
	// A null name is answered with false, like an empty one.
	EXPECT_FALSE(ZipFilter::HasZipSuffix(nullptr));
}
