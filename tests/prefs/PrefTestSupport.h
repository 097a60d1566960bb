#pragma once
// Where the settings tests keep the user's folders: home, settings, a private runtime folder
// and the temporary folder, all in one scratch folder, with USER set.

#include <string>

#include "kit/app/Message.h"
#include "tests/support/TestSupport.h"

class PrefFolders {
public:
	PrefFolders();

	// The two files of the main window's store.
	std::string SettingsFile() const;
	std::string TemporaryFile() const;
	// Writes a stored copy as the store writes one.
	static void WriteStored(const std::string& path, const BMessage& message);
	// The stored copy at path; what is empty when it cannot be read.
	static BMessage ReadStored(const std::string& path);

	ScratchFolder scratch;
	const std::string home = scratch.Folder("home");
	const std::string config = scratch.Folder("config");
	const std::string runtime = scratch / "run";

private:
	bool fRuntimeMade;
	ScopedEnv fHome{"HOME", home.c_str()};
	ScopedEnv fConfig{"XDG_CONFIG_HOME", config.c_str()};
	ScopedEnv fRuntime{"XDG_RUNTIME_DIR", runtime.c_str()};
	ScopedEnv fTmp{"TMPDIR", scratch.Folder("tmp").c_str()};
	ScopedEnv fUser{"USER", "tester"};
};

extern const char* const kStoreId;
