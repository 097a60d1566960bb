#include "prefs/Preference.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/app/AppDefs.h"
#include "kit/app/Roster.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/SmallFile.h"
#include "prefs/PrefDefaults.h"
#include "runner/MessageCodes.h"

char Preference::servername[33] = "application/x-pelwick-prefserver";

namespace {

// The program's own folder among the user's settings.
const char* const kSettingsFolder = "veskzip";
const char* const kPrefFolder = "PrefServer";

std::mutex gRefusedMutex;
std::string gRefused;       // the first settings folder refused, for the user to be told
bool gRefusedTold = false;  // TakeRefusedFolder has given it

// A settings folder of the user's own: made 0700 when missing. One that is there must be a
// folder (no link) the user owns: another user's could read, remove or replace the settings.
status_t make_folder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return status_from_errno(errno);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return status_from_errno(errno);
	if (S_ISDIR(st.st_mode) && st.st_uid == geteuid())
		return B_OK;
	std::lock_guard lock(gRefusedMutex);
	if (gRefused.empty()) {
		gRefused = path;
		fprintf(stderr, "veskzip: %s is not a folder of your own; the settings are not kept "
			"there\n", path.c_str());
	}
	return B_NOT_ALLOWED;
}

// The folder the file of that kind lives in, made when missing.
status_t pref_folder(bool saved, std::string* folder)
{
	BPath base;
	if (saved) {
		if (status_t status = find_directory(B_USER_SETTINGS_DIRECTORY, &base, true); status != B_OK)
			return status;
		std::string settings = std::string(base.Path()) + "/" + kSettingsFolder;
		*folder = settings + "/" + kPrefFolder;
		if (status_t status = make_folder(settings); status != B_OK)
			return status;
		return make_folder(*folder);
	}
	if (status_t status = find_directory(B_COMMON_TEMP_DIRECTORY, &base); status != B_OK)
		return status;
	*folder = std::string(base.Path()) + "/" + kPrefFolder;
	// What lies in this folder is read before the settings themselves: it must be ours.
	return create_private_directory(folder->c_str());
}

}

std::string Preference::TakeRefusedFolder()
{
	std::lock_guard lock(gRefusedMutex);
	if (gRefused.empty() || gRefusedTold)
		return "";
	gRefusedTold = true;
	return gRefused;
}

Preference::Preference(const char* id)
	:
	prefId(id != nullptr ? strdup(id) : nullptr)
{
}

Preference::~Preference()
{
	free(prefId);
}

void Preference::PrepareTransfer()
{
	if (prefId != nullptr)
		AddString(kPrefIdField, prefId);
	const char* user = getenv("USER");
	AddString(kUserField, user != nullptr ? user : "<Mr.X>");
	if (!be_roster->IsRunning(servername))
		be_roster->Launch(servername);
	serverMessenger = BMessenger(servername);
}

void Preference::FinishTransfer()
{
	RemoveName(kPrefIdField);
	RemoveName(kUserField);
}

char* Preference::GetPrefsPathName(bool saved)
{
	std::string folder;
	if (pref_folder(saved, &folder) != B_OK)
		return nullptr;
	char name[256];
	snprintf(name, sizeof(name), "pref0:%s:%s", GetString(kUserField, ""),
		GetString(kPrefIdField, ""));
	for (char* c = name; *c != '\0'; c++) {
		if (*c == '/')
			*c = ':';
	}
	int length = snprintf(pathName, sizeof(pathName), "%s/%s", folder.c_str(), name);
	if (length < 0 || size_t(length) >= sizeof(pathName))
		return nullptr;
	return pathName;
}

status_t Preference::ReadStored(bool saved, BMessage* stored)
{
	const char* path = GetPrefsPathName(saved);
	if (path == nullptr)
		return B_ENTRY_NOT_FOUND;
	std::string data;
	if (status_t status = read_own_file(path, kMaxStoredSize, &data); status != B_OK)
		return status;
	return stored->Unflatten(data.data(), ssize_t(data.size()));
}

status_t Preference::Load()
{
	BMessage stored;
	PrepareTransfer();
	what = kMsgPrefServerLoad;
	status_t status;
	if (serverMessenger.IsValid()) {
		status = serverMessenger.SendMessage(this, &stored, kLoadDeliveryTimeout, kLoadReplyTimeout);
		// A server that drops the request has no settings to give.
		if (status == B_OK && stored.what == B_NO_REPLY_WHAT)
			status = B_NO_REPLY;
	} else if ((status = ReadStored(false, &stored)) != B_OK)
		status = ReadStored(true, &stored);
	if (status == B_OK)
		status = Merge(stored);
	FinishTransfer();
	return status;
}

status_t Preference::Merge(const BMessage& stored)
{
	for (int32 i = 0;; i++) {
		const char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		status_t status = stored.GetInfo(B_ANY_TYPE, i, &name, &type, &count);
		if (status == B_BAD_INDEX)
			return B_OK;
		if (status != B_OK || count == 0)
			return B_ERROR;
		// A settings key of another type than its own (a damaged or foreign copy) keeps the
		// value the store has, and so does any field whose name the store holds with
		// another type.
		type_code own = PrefKeyType(name);
		if (own != 0) {
			if (type != own)
				continue;
			count = 1;
		}
		type_code held;
		if (GetInfo(name, &held) == B_OK && held != type)
			continue;
		for (int32 j = 0; j < count; j++) {
			const void* data = nullptr;
			ssize_t size = 0;
			if (stored.FindData(name, type, j, &data, &size) != B_OK)
				return B_ERROR;
			if (HasData(name, type, j))
				status = ReplaceData(name, type, j, data, size);
			else
				status = AddData(name, type, data, size, false);
			if (status != B_OK)
				return B_ERROR;
		}
	}
}

status_t Preference::Save()
{
	return Store(kMsgPrefServerSave, true);
}

status_t Preference::Use()
{
	return Store(kMsgPrefServerUse, false);
}

status_t Preference::Store(uint32 code, bool saved)
{
	PrepareTransfer();
	what = code;
	status_t status;
	if (serverMessenger.IsValid()) {
		BMessage reply;
		status = serverMessenger.SendMessage(this, &reply, kStoreDeliveryTimeout,
			B_INFINITE_TIMEOUT);
	} else {
		std::string flat;
		const char* path = GetPrefsPathName(saved);
		status = path == nullptr ? B_ENTRY_NOT_FOUND : Flatten(&flat);
		if (status == B_OK)
			status = replace_file(path, flat.data(), flat.size());
		// What Use left behind would win over what was saved; it goes only once the
		// settings are safe, so that a failed save loses neither.
		if (status == B_OK && saved) {
			if (const char* temporary = GetPrefsPathName(false))
				unlink(temporary);
		}
	}
	FinishTransfer();
	return status;
}
