// The settings store with its two files, and with a stand-in preference server.

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/app/Looper.h"
#include "kit/app/Roster.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "runner/MessageCodes.h"
#include "tests/prefs/PrefTestSupport.h"

namespace {

// The settings of boolean type; kPrefExtrDir holds a reference and is checked apart from them.
const char* const kBoolKeys[] = {kPrefJunkPath, kPrefJunkFile, kPrefOpenFolder,
	kPrefUseSameFolder, kPrefJunkPathComp, kPrefMakeOld, kPrefDelFiles, kPrefAddDirs,
	kPrefFreshen, kPrefStoreFullPaths};

bool exists(const std::string& path)
{
	struct stat st;
	// Looks at the entry itself, so even a link that leads nowhere counts as existing.
	return lstat(path.c_str(), &st) == 0;
}

// The store as the main window keeps it: seeded, then loaded.
status_t load(Preference* store)
{
	// Seeding comes first so that a key the stored copy lacks keeps its default; if Load fails,
	// the defaults are what remains.
	SeedDefaults(store);
	return store->Load();
}

void expect_no_transfer_fields(const Preference& store)
{
	// These two fields belong in a stored copy or a request, not in the settings in memory, so
	// they must be gone after each transfer whether it worked or failed.
	EXPECT_FALSE(store.HasData(Preference::kPrefIdField, B_ANY_TYPE));
	EXPECT_FALSE(store.HasData(Preference::kUserField, B_ANY_TYPE));
}

// Every key once, of its own type.
void expect_sound(const BMessage& store)
{
	for (const char* key : kBoolKeys) {
		type_code type;
		int32 count = 0;
		ASSERT_EQ(store.GetInfo(key, &type, &count), B_OK) << key;
		EXPECT_EQ(type, B_BOOL_TYPE) << key;
		// A count of 2 would mean that a value was added beside the old one instead of replacing
		// it.
		EXPECT_EQ(count, 1) << key;
	}
	type_code type;
	int32 count = 0;
	ASSERT_EQ(store.GetInfo(kPrefExtrDir, &type, &count), B_OK);
	EXPECT_EQ(type, B_REF_TYPE);
	EXPECT_EQ(count, 1);
}

class PreferenceTest : public ::testing::Test {
protected:
	PrefFolders folders;
};

}

TEST_F(PreferenceTest, SaveThenLoadGivesBackExactlyTheSavedValues)
{
	entry_ref elsewhere;
	ASSERT_EQ(get_ref_for_path(folders.scratch.Folder("out").c_str(), &elsewhere), B_OK);
	{
		// The store lives in a scope of its own, so what is loaded further down can only come from
		// the file.
		Preference store(kStoreId);
		EXPECT_NE(load(&store), B_OK);  // nothing stored yet
		expect_no_transfer_fields(store);
		store.ReplaceBool(kPrefJunkPath, true);
		store.ReplaceBool(kPrefUseSameFolder, false);
		store.ReplaceBool(kPrefMakeOld, false);
		store.ReplaceBool(kPrefFreshen, true);
		store.ReplaceRef(kPrefExtrDir, &elsewhere);
		ASSERT_EQ(store.Save(), B_OK);
		expect_no_transfer_fields(store);
	}
	struct stat st;
	ASSERT_EQ(stat(folders.SettingsFile().c_str(), &st), 0);
	// Only the owner may read or write the settings file.
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	BMessage stored = PrefFolders::ReadStored(folders.SettingsFile());
	EXPECT_EQ(stored.what, kMsgPrefServerSave);
	// The transfer fields are in the file although the store in memory no longer has them.
	EXPECT_STREQ(stored.GetString(Preference::kUserField), "tester");
	EXPECT_STREQ(stored.GetString(Preference::kPrefIdField), kStoreId);

	Preference loaded(kStoreId);
	ASSERT_EQ(load(&loaded), B_OK);
	expect_no_transfer_fields(loaded);
	expect_sound(loaded);
	for (const char* key : kBoolKeys) {
		// Two keys were saved as true; kPrefUseSameFolder and kPrefMakeOld were saved as false
		// against defaults of true, so defaults left in place would be noticed.
		bool expected = std::string(key) == kPrefJunkPath || std::string(key) == kPrefFreshen;
		// The fallback is the opposite of what is expected, so a missing key fails the check
		// instead of passing by luck.
		EXPECT_EQ(loaded.GetBool(key, !expected), expected) << key;
	}
	entry_ref folder;
	ASSERT_EQ(loaded.FindRef(kPrefExtrDir, &folder), B_OK);
	EXPECT_EQ(folder, elsewhere);
}

TEST_F(PreferenceTest, DefaultsAreSeededOnceWhatEverIsLoaded)
{
	Preference store(kStoreId);
	SeedDefaults(&store);
	store.Load();
	// Seeded a second time on a store that already has the keys: each must still be there just
	// once.
	SeedDefaults(&store);
	store.Load();
	expect_sound(store);
	EXPECT_TRUE(store.GetBool(kPrefUseSameFolder));
	EXPECT_TRUE(store.GetBool(kPrefMakeOld));
	EXPECT_FALSE(store.GetBool(kPrefJunkPath, true));
	entry_ref home;
	ASSERT_EQ(store.FindRef(kPrefExtrDir, &home), B_OK);
	EXPECT_EQ(home.Path(), folders.home);
}

TEST_F(PreferenceTest, TheTemporaryFileWinsUntilSaveDeletesIt)
{
	Preference store(kStoreId);
	load(&store);
	ASSERT_EQ(store.Save(), B_OK);
	store.ReplaceBool(kPrefDelFiles, true);
	// Use writes the temporary file and leaves the settings file as Save wrote it, so the two now
	// disagree about kPrefDelFiles: true in the first, false in the second.
	ASSERT_EQ(store.Use(), B_OK);
	expect_no_transfer_fields(store);
	ASSERT_TRUE(exists(folders.TemporaryFile()));
	EXPECT_EQ(PrefFolders::ReadStored(folders.TemporaryFile()).what, kMsgPrefServerUse);
	{
		Preference later(kStoreId);
		ASSERT_EQ(load(&later), B_OK);
		EXPECT_TRUE(later.GetBool(kPrefDelFiles));
	}
	store.ReplaceBool(kPrefDelFiles, false);
	// If Save left the temporary file in place, its true would win over the false just saved, and
	// the next load would bring back the old value.
	ASSERT_EQ(store.Save(), B_OK);
	EXPECT_FALSE(exists(folders.TemporaryFile()));
	Preference later(kStoreId);
	ASSERT_EQ(load(&later), B_OK);
	EXPECT_FALSE(later.GetBool(kPrefDelFiles, true));
}

TEST_F(PreferenceTest, AMissingKeyKeepsItsDefaultAndExtraFieldsSurvive)
{
	// Holds a single known key, plus fields that the program doesn't seed, one of them with two
	// values.
	BMessage stored(kMsgPrefServerSave);
	stored.AddBool(kPrefJunkPath, true);
	stored.AddString("window frame", "10 10 400 300");
	stored.AddInt32("recent", 1);
	stored.AddInt32("recent", 2);
	PrefFolders::WriteStored(folders.SettingsFile(), stored);

	Preference store(kStoreId);
	ASSERT_EQ(load(&store), B_OK);
	EXPECT_TRUE(store.GetBool(kPrefJunkPath));
	EXPECT_TRUE(store.GetBool(kPrefMakeOld));
	EXPECT_STREQ(store.GetString("window frame"), "10 10 400 300");
	ASSERT_EQ(store.Save(), B_OK);
	BMessage saved = PrefFolders::ReadStored(folders.SettingsFile());
	EXPECT_STREQ(saved.GetString("window frame"), "10 10 400 300");
	int32 second = 0;
	// Index 1 asks for the second value, so a load or save that kept just the first one fails
	// here.
	EXPECT_EQ(saved.FindInt32("recent", 1, &second), B_OK);
	EXPECT_EQ(second, 2);
	expect_sound(saved);
}

TEST_F(PreferenceTest, WithoutAUserTheFilesAreMrXs)
{
	// A null value takes USER out of the environment, over the "tester" that the fixture set.
	ScopedEnv user("USER", nullptr);
	const std::string name = "pref0:<Mr.X>:application:x-vnd.Be-veskZip";
	Preference store(kStoreId);
	// The paths are asked for between PrepareTransfer and FinishTransfer; after the latter, the
	// user and id fields have to be gone again.
	store.PrepareTransfer();
	EXPECT_EQ(std::string(store.GetPrefsPathName(true)),
		folders.config + "/veskzip/PrefServer/" + name);
	EXPECT_EQ(std::string(store.GetPrefsPathName(false)), folders.runtime + "/PrefServer/" + name);
	store.FinishTransfer();
	expect_no_transfer_fields(store);

	SeedDefaults(&store);
	ASSERT_EQ(store.Use(), B_OK);
	ASSERT_EQ(store.Save(), B_OK);
	// Use is called once more because Save deletes the temporary file; without it the last check
	// would find only the settings file.
	ASSERT_EQ(store.Use(), B_OK);
	EXPECT_TRUE(exists(folders.config + "/veskzip/PrefServer/" + name));
	EXPECT_TRUE(exists(folders.runtime + "/PrefServer/" + name));
}

TEST_F(PreferenceTest, ASlashInTheNameBecomesAColon)
{
	// With three slashes in the user and one in the id, "../../evil" and "a/b" give
	// pref0:..:..:evil:a:b. That is a single file name, so it can't lead out of the PrefServer
	// folder.
	ScopedEnv user("USER", "../../evil");
	Preference store("a/b");
	store.PrepareTransfer();
	EXPECT_EQ(std::string(store.GetPrefsPathName(true)),
		folders.config + "/veskzip/PrefServer/pref0:..:..:evil:a:b");
	store.FinishTransfer();
	// A name too long for the file system is cut to fit.
	std::string longId(400, 'x');
	Preference longStore(longId.c_str());
	longStore.PrepareTransfer();
	const char* path = longStore.GetPrefsPathName(true);
	ASSERT_NE(path, nullptr);
	// Uncut, the name would have 6 bytes for "pref0:", 10 for the user, 1 for the colon and 400
	// for the id, 417 in all; 255 is the usual limit for one name.
	EXPECT_EQ(std::filesystem::path(path).filename().string().size(), 255u);
	longStore.FinishTransfer();
	SeedDefaults(&longStore);
	EXPECT_EQ(longStore.Save(), B_OK);
}

TEST_F(PreferenceTest, ADamagedOrWronglyTypedCopyLoadsAsDefaults)
{
	BMessage good(kMsgPrefServerSave);
	good.AddBool(kPrefDelFiles, true);
	std::string flat;
	good.Flatten(&flat);
	BMessage wrong(kMsgPrefServerSave);
	// A well-formed message with unfit values: a number and a string where booleans belong, a
	// string where a reference belongs, and a number as the user.
	wrong.AddInt32(kPrefJunkPath, 1);
	wrong.AddString(kPrefExtrDir, "/etc");
	wrong.AddString(kPrefMakeOld, "no");
	// Right type but given twice: the first value, true, is the one that has to survive, and it
	// must end up in the store just once.
	wrong.AddBool(kPrefDelFiles, true);
	wrong.AddBool(kPrefDelFiles, false);
	wrong.AddInt32(Preference::kUserField, 7);
	std::string wrongFlat;
	wrong.Flatten(&wrongFlat);
	struct Case {
		const char* what;
		std::string bytes;
		bool delFiles;  // the one sound value, when it survives
	} cases[] = {
		{"truncated", flat.substr(0, flat.size() / 2), false},
		{"random", "\x93\x11garbage\xff\x00\x01 that is no message", false},
		{"empty", "", false},
		{"wrongly typed", wrongFlat, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		WriteFile(folders.SettingsFile(), c.bytes);
		Preference store(kStoreId);
		status_t status = load(&store);
		// delFiles doubles as the expected outcome of Load: only the wrongly typed copy is still a
		// readable message, so it alone loads with B_OK.
		EXPECT_EQ(status == B_OK, c.delFiles);
		expect_no_transfer_fields(store);
		expect_sound(store);
		EXPECT_EQ(store.GetBool(kPrefDelFiles), c.delFiles);
		EXPECT_FALSE(store.GetBool(kPrefJunkPath, true));
		EXPECT_TRUE(store.GetBool(kPrefMakeOld));
		entry_ref home;
		ASSERT_EQ(store.FindRef(kPrefExtrDir, &home), B_OK);
		EXPECT_EQ(home.Path(), folders.home);
		// The next save writes a sound file.
		ASSERT_EQ(store.Save(), B_OK);
		Preference again(kStoreId);
		// Loaded without seeding, so each key that expect_sound asks for has to come from the file
		// just saved.
		EXPECT_EQ(again.Load(), B_OK);
		expect_sound(again);
	}
	// A damaged temporary file gives way to the settings file.
	good.AddBool(kPrefJunkPath, true);
	PrefFolders::WriteStored(folders.SettingsFile(), good);
	// The temporary file is normally preferred; as it can't be read as a message, Load has to go
	// on to the settings file and still report success.
	WriteFile(folders.TemporaryFile(), "damaged");
	Preference store(kStoreId);
	ASSERT_EQ(load(&store), B_OK);
	EXPECT_TRUE(store.GetBool(kPrefJunkPath));
}

TEST_F(PreferenceTest, AFullDiskDuringSaveLeavesTheOldFileAndSaysSo)
{
	SmallDisk disk(64 * 1024);
	if (!disk.Mounted())
		GTEST_SKIP() << disk.Why();
	// Only the settings folder moves to the small disk. The runtime folder stays where it was, so
	// the temporary file isn't touched by the lack of space.
	ScopedEnv config("XDG_CONFIG_HOME", disk.Path().c_str());
	std::string file = disk / "veskzip/PrefServer/pref0:tester:application:x-vnd.Be-veskZip";
	Preference store(kStoreId);
	load(&store);
	store.ReplaceBool(kPrefJunkPath, true);
	ASSERT_EQ(store.Save(), B_OK);
	// Kept byte for byte, to be compared with the file after the failed save.
	std::string before = ReadFile(file);
	ASSERT_FALSE(before.empty());
	ASSERT_EQ(store.Use(), B_OK);

	disk.Fill("filler");
	store.ReplaceBool(kPrefJunkPath, false);
	// 256 KiB can't fit on a disk of 64 KiB, so the save runs out of space however much the filler
	// left.
	store.AddString("notes", std::string(256 * 1024, 'n').c_str());
	EXPECT_EQ(store.Save(), B_DEVICE_FULL);
	expect_no_transfer_fields(store);
	// The old content must survive a failed save, so the file can't be emptied or overwritten
	// before the new copy is complete.
	EXPECT_EQ(ReadFile(file), before);
	EXPECT_EQ(std::filesystem::directory_iterator(disk / "veskzip/PrefServer")->path().filename(),
		std::filesystem::path(file).filename());
	// Nothing was saved, so what Use stored still stands.
	EXPECT_TRUE(exists(folders.TemporaryFile()));
}

TEST_F(PreferenceTest, APlantedFileIsNotRead)
{
	BMessage own(kMsgPrefServerSave);
	// The two copies differ in both keys: the user's own has kPrefDelFiles false and kPrefJunkPath
	// true, while the planted one has the first true and lacks the second. Either check tells
	// which copy was read.
	own.AddBool(kPrefDelFiles, false);
	own.AddBool(kPrefJunkPath, true);
	PrefFolders::WriteStored(folders.SettingsFile(), own);
	BMessage planted(kMsgPrefServerUse);
	planted.AddBool(kPrefDelFiles, true);
	std::string bait = folders.scratch / "bait";
	PrefFolders::WriteStored(bait, planted);
	std::string temporary = folders.TemporaryFile();
	// The PrefServer folder has to exist before a link or a FIFO can be made in it.
	std::filesystem::create_directories(std::filesystem::path(temporary).parent_path());

	auto loaded_safely = [&](const char* what) {
		SCOPED_TRACE(what);
		Preference store(kStoreId);
		// B_OK is expected each time: the temporary copy is passed over and the settings file is
		// loaded in its place.
		EXPECT_EQ(load(&store), B_OK);
		EXPECT_FALSE(store.GetBool(kPrefDelFiles, true));
		EXPECT_TRUE(store.GetBool(kPrefJunkPath));
	};
	std::filesystem::create_symlink(bait, temporary);
	loaded_safely("a link");
	std::filesystem::remove(temporary);
	// An ordinary open for reading waits on a FIFO until somebody writes, so a load that did that
	// would hang here instead of failing.
	ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0);
	loaded_safely("a FIFO");
	std::filesystem::remove(temporary);
	// Giving a file to another user takes root's rights, so the case is left out for anyone else.
	if (geteuid() == 0) {
		PrefFolders::WriteStored(temporary, planted);
		ASSERT_EQ(chown(temporary.c_str(), 4242, 4242), 0);
		loaded_safely("another user's file");
		std::filesystem::remove(temporary);
	}
	// A runtime folder open to others is not ours: the one made under TMPDIR serves.
	PrefFolders::WriteStored(temporary, planted);
	chmod(folders.runtime.c_str(), 0755);
	loaded_safely("a shared folder");
	// Set back to private first, so that the next refusal can come only from the PrefServer folder
	// inside it.
	chmod(folders.runtime.c_str(), 0700);
	chmod(std::filesystem::path(temporary).parent_path().c_str(), 0777);
	loaded_safely("a shared PrefServer folder");

	// The settings file is held to the same rule.
	std::filesystem::remove(folders.SettingsFile());
	std::filesystem::create_symlink(bait, folders.SettingsFile());
	Preference store(kStoreId);
	// The temporary copy is still refused because of its open folder, and now the settings file is
	// a link, so nothing is left to load and the seeded false has to remain.
	EXPECT_NE(load(&store), B_OK);
	EXPECT_FALSE(store.GetBool(kPrefDelFiles, true));
}

namespace {

// Stands in for the preference server: keeps each request and answers "load" with the
// settings it holds, unless told to drop requests unanswered.
class ServerStandIn final : public BLooper {
public:
	ServerStandIn() : BLooper("pref server") {}

	void MessageReceived(BMessage* message) override
	{
		// The looper's thread writes what the test's thread reads and sets; each method takes the
		// same mutex.
		std::lock_guard lock(fMutex);
		// Kept before the silent check, so a request that gets no answer can still be counted.
		fRequests.push_back(*message);
		if (fSilent)
			return;
		if (message->what == kMsgPrefServerLoad) {
			BMessage reply(fHeld);
			message->SendReply(&reply);
		} else {
			// Requests other than a load get a bare acknowledgement, and what they carry is not
			// taken over into fHeld.
			message->SendReply(B_REPLY);
		}
	}

	void Hold(const BMessage& settings) { std::lock_guard lock(fMutex); fHeld = settings; }
	void BeSilent() { std::lock_guard lock(fMutex); fSilent = true; }
	std::vector<BMessage> Requests() { std::lock_guard lock(fMutex); return fRequests; }

private:
	std::mutex fMutex;
	BMessage fHeld;
	bool fSilent = false;
	std::vector<BMessage> fRequests;
};

class PreferenceServerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The looper runs before its signature is registered, so whoever finds the server also
		// gets its messages handled.
		fServer->Run();
		ASSERT_EQ(be_roster->RegisterSignature(Preference::servername, fServer), B_OK);
	}
	void TearDown() override
	{
		// Taken off the roster first, so that no store can find a server that is about to quit.
		be_roster->UnregisterSignature(Preference::servername);
		fServer->Lock();
		// Quit needs the lock held and deletes the looper itself, which is why fServer is a plain
		// pointer with no delete.
		fServer->Quit();
	}

	PrefFolders folders;
	ServerStandIn* fServer = new ServerStandIn;
};

}

TEST_F(PreferenceServerTest, ARunningServerKeepsTheSettingsInsteadOfTheFiles)
{
	// Files that would say otherwise are not looked at while the server answers.
	BMessage onFile(kMsgPrefServerSave);
	// The file says false and the server true for the same key, so the value loaded tells where it
	// came from.
	onFile.AddBool(kPrefJunkPath, false);
	PrefFolders::WriteStored(folders.SettingsFile(), onFile);
	BMessage held(B_REPLY);
	held.AddBool(kPrefJunkPath, true);
	held.AddString("server only", "yes");
	fServer->Hold(held);

	Preference store(kStoreId);
	ASSERT_EQ(load(&store), B_OK);
	expect_no_transfer_fields(store);
	EXPECT_TRUE(store.GetBool(kPrefJunkPath));
	EXPECT_STREQ(store.GetString("server only"), "yes");
	store.ReplaceBool(kPrefAddDirs, true);
	ASSERT_EQ(store.Save(), B_OK);
	ASSERT_EQ(store.Use(), B_OK);
	expect_no_transfer_fields(store);
	// Save and Use went to the server: the file still has its old false, where true would show a
	// missing key, and no temporary file was made.
	EXPECT_EQ(PrefFolders::ReadStored(folders.SettingsFile()).GetBool(kPrefJunkPath, true), false);
	EXPECT_FALSE(exists(folders.TemporaryFile()));

	std::vector<BMessage> requests = fServer->Requests();
	// One request for each of Load, Save and Use, in the order of the calls.
	ASSERT_EQ(requests.size(), 3u);
	const uint32 codes[] = {kMsgPrefServerLoad, kMsgPrefServerSave, kMsgPrefServerUse};
	for (size_t i = 0; i < 3; i++) {
		EXPECT_EQ(requests[i].what, codes[i]);
		EXPECT_STREQ(requests[i].GetString(Preference::kPrefIdField), kStoreId);
		EXPECT_STREQ(requests[i].GetString(Preference::kUserField), "tester");
		// Each request carries the full settings, even the load, which takes the seeded defaults
		// along.
		expect_sound(requests[i]);
	}
	EXPECT_TRUE(requests[1].GetBool(kPrefAddDirs));
	// A field that came only from the server goes back to it with the next save.
	EXPECT_STREQ(requests[1].GetString("server only"), "yes");
}

TEST_F(PreferenceServerTest, AServerThatDoesNotAnswerLeavesTheStoreAsSeeded)
{
	BMessage onFile(kMsgPrefServerSave);
	// True here and false as the default: if the file were read after the server stayed silent,
	// the check below would see true.
	onFile.AddBool(kPrefJunkPath, true);
	PrefFolders::WriteStored(folders.SettingsFile(), onFile);
	fServer->BeSilent();
	Preference store(kStoreId);
	EXPECT_EQ(load(&store), B_NO_REPLY);
	expect_no_transfer_fields(store);
	EXPECT_FALSE(store.GetBool(kPrefJunkPath, true));
	// One request and no second try, though it was never answered.
	EXPECT_EQ(fServer->Requests().size(), 1u);
}

TEST_F(PreferenceTest, ASettingsFolderOfAnotherUserIsNeitherReadNorWrittenAndToldOnce)
{
	OtherUser other;
	if (!other.Made())
		GTEST_SKIP() << other.Why();
	// A settings home others share, where that user made the program's folders first.
	chmod(folders.config.c_str(), 01777);
	struct Case {
		const char* what;
		std::vector<std::string> theirs;
	} cases[] = {
		{"the program's folder", {"veskzip", "veskzip/PrefServer"}},
		{"the store's folder", {"veskzip/PrefServer"}},
	};
	BMessage planted(kMsgPrefServerSave);
	planted.AddBool(kPrefDelFiles, true);
	std::string told;
	testing::internal::CaptureStderr();
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Rebuilt for each case, because the one before it gave folders away to the other user.
		std::filesystem::remove_all(folders.config + "/veskzip");
		MakeDir(folders.config + "/veskzip", 0777);
		MakeDir(folders.config + "/veskzip/PrefServer", 0777);
		// What lies there is taken for settings only if the folder is the user's.
		PrefFolders::WriteStored(folders.SettingsFile(), planted);
		std::string before = ReadFile(folders.SettingsFile());
		// Given away only after the planted file is written and read back, so the setup itself
		// works on folders that are still the user's own.
		for (const std::string& folder : c.theirs)
			other.Give(folders.config + "/" + folder);
		Preference store(kStoreId);
		EXPECT_NE(load(&store), B_OK);
		EXPECT_FALSE(store.GetBool(kPrefDelFiles, true));
		store.ReplaceBool(kPrefJunkPath, true);
		EXPECT_NE(store.Save(), B_OK);
		// The refused save must leave the file in the other user's folder just as it was.
		EXPECT_EQ(ReadFile(folders.SettingsFile()), before);
		std::string refused = Preference::TakeRefusedFolder();
		// Adds the refused folder, or "-" when there is none to tell. The first case adds the path
		// of veskzip and the second just "-", although its folder is refused as well, which makes
		// the single string compared below.
		told += refused.empty() ? "-" : refused;
	}
	std::string printed = testing::internal::GetCapturedStderr();
	// Said the first time, and only then.
	EXPECT_EQ(told, folders.config + "/veskzip-");
	EXPECT_EQ(printed, "veskzip: " + folders.config + "/veskzip is not a folder of your own; "
		"the settings are not kept there\n");
	chmod(folders.config.c_str(), 0700);
}
