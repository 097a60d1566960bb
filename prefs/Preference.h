#pragma once
// The user's settings: a message whose fields are the settings (keys in PrefDefaults.h). It
// keeps them with the preference server when one runs, and otherwise in two files of its own
// in the "PrefServer" folders: the settings file in the program's settings folder and the
// temporary file in its private temporary folder, which Load prefers. A file that is not a
// regular file of the user's own is never read.
//
// Not locked: one thread at a time (the main window's, the preferences window's while it
// saves). Every transfer blocks its caller for its length; between transfers the store
// holds no transfer field.

#include <string>

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"

class Preference : public BMessage {
public:
	// id names the settings (the main window's: "application/x-vnd.Be-veskZip"); copied.
	explicit Preference(const char* id);
	~Preference() override;
	Preference(const Preference&) = delete;
	Preference& operator=(const Preference&) = delete;

	// Fetches the stored settings and merges them in: each field of the stored copy
	// replaces the store's item or is added, except that a settings key whose type is not
	// its own is left as it is. An error when nothing could be fetched; -1 when the copy
	// held a field that could not be read, after what came before it was merged.
	status_t Load();
	// Stores the settings and deletes the temporary file; the settings file is replaced in
	// one step, so on any error (B_DEVICE_FULL ...) the old one stays.
	status_t Save();
	// Stores the settings in the temporary file, which the next Load prefers.
	status_t Use();

	// Adds "_prefserver:prefid" (when there is an id) and "_prefserver:user" (the USER
	// variable, or "<Mr.X>"), launches the server if it does not run and addresses it.
	void PrepareTransfer();
	// Removes both transfer fields.
	void FinishTransfer();
	// Between the two: the settings file's path (saved) or the temporary file's, made of
	// "pref0:USER:ID" with every "/" turned into ":" and the folder made if missing. Points
	// into the store, overwritten by the next call; null when the folder cannot be had (a
	// temporary folder that is not private to the user is not used).
	char* GetPrefsPathName(bool saved);

	// A settings folder another user owns (or that is no folder) is never used: nothing is
	// read from it or written to it, and the transfer fails. Its path, the
	// first time one was refused, for the user to be told once; "" after that, and before.
	static std::string TakeRefusedFolder();

	// The preference server's signature.
	static char servername[33];

	static constexpr const char* kPrefIdField = "_prefserver:prefid";
	static constexpr const char* kUserField = "_prefserver:user";
	static constexpr bigtime_t kLoadDeliveryTimeout = 3000000;
	static constexpr bigtime_t kLoadReplyTimeout = 3000000;
	static constexpr bigtime_t kStoreDeliveryTimeout = 2000000;
	// Stored copies larger than this are not settings.
	static constexpr size_t kMaxStoredSize = 1 << 20;

private:
	// Save and Use: to the server, or into the file (saved: the settings file).
	status_t Store(uint32 code, bool saved);
	status_t ReadStored(bool saved, BMessage* stored);
	status_t Merge(const BMessage& stored);

	char* prefId = nullptr;
	BMessenger serverMessenger;
	char pathName[1024] = {};
};
