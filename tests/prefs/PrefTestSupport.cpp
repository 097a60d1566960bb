/*
 * Names the two files of the settings store inside the scratch folders and reads or writes them
 * directly, without going through the store.
 */
#include "tests/prefs/PrefTestSupport.h"

const char* const kStoreId = "application/x-vnd.Be-veskZip";

namespace {

// Returns a value only to initialize fRuntimeMade, a member placed so that the folder exists
// before the environment points to it.
bool make_private(const std::string& path)
{
	MakeDir(path, 0700);
	return true;
}

}

PrefFolders::PrefFolders()
	: fRuntimeMade(make_private(runtime))
{
}

std::string PrefFolders::SettingsFile() const
{
	return config + "/veskzip/PrefServer/pref0:tester:application:x-vnd.Be-veskZip";
}

std::string PrefFolders::TemporaryFile() const
{
	return runtime + "/PrefServer/pref0:tester:application:x-vnd.Be-veskZip";
}

void PrefFolders::WriteStored(const std::string& path, const BMessage& message)
{
	std::string flat;
	message.Flatten(&flat);
	WriteFile(path, flat);
}

BMessage PrefFolders::ReadStored(const std::string& path)
{
	std::string flat = ReadFile(path);
	BMessage message;
	if (message.Unflatten(flat.data(), ssize_t(flat.size())) != B_OK)
		message = BMessage();
	return message;
}
