/*
 * Checks which paths count as volume roots and that the device reported for an entry agrees with
 * stat's st_dev. Expected values come from the running system, so no device number is fixed here.
 */
#include "kit/storage/Volume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Entry.h"

TEST(Volume, TellsTheRootsOfVolumes)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	ASSERT_EQ(symlink("/", (tmp / "link to root").c_str()), 0);
	// "/tmp/.." is the root reached by a detour and counts, while a link to "/" does not, since
	// the link itself is what is judged.
	struct Case {
		std::string path;
		bool root;
	} cases[] = {
		{"/", true},
		{"/tmp/..", true},
		{tmp.Path(), false},
		{tmp / "file", false},
		{tmp / "link to root", false},
		{tmp / "missing", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(is_volume_root(c.path.c_str()), c.root) << c.path;
	struct stat st;
	if (stat("/proc/self", &st) == 0) {
		EXPECT_TRUE(is_volume_root("/proc"));
		EXPECT_FALSE(is_volume_root("/proc/self/fdinfo"));
	}
}

TEST(Volume, EntriesKnowTheirDevice)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	struct stat st;
	ASSERT_EQ(stat((tmp / "file").c_str(), &st), 0);
	dev_t device = 0;
	ASSERT_EQ(dev_for_path((tmp / "file").c_str(), &device), B_OK);
	EXPECT_EQ(device, st.st_dev);
	BVolume volume;
	ASSERT_EQ(BEntry((tmp / "file").c_str()).GetVolume(&volume), B_OK);
	EXPECT_EQ(volume.Device(), st.st_dev);
	EXPECT_EQ(volume, BVolume(st.st_dev));
	EXPECT_EQ(dev_for_path((tmp / "missing").c_str(), &device), B_ENTRY_NOT_FOUND);
}
