#pragma once
// The whole program in a test: the application runs on a thread of the test while the test
// works it as a user through the headless desktop, against the real zip and unzip. Every
// folder the program touches is a scratch folder of the test's own; the panels start in
// Home().

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/KitArchiveDialogs.h"
#include "kit/testing/Desktop.h"
#include "tests/archive/RealZip.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/support/TestSupport.h"

class BWindow;
class MiCLV;
class ZipApp;
class ZipMiArch;
class ZipWindow;

class AppTest : public ::testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	// Builds the application (and so the main window) and runs it; the files as at launch.
	void Start(const std::vector<std::string>& files = {});
	// Asks the application to quit, as "Quit" does, and waits until Run has returned;
	// false when it did not within the time-out.
	bool Quit();
	// Waits until Run has returned by itself.
	bool WaitForEnd();
	// Quits as "Quit" does and deletes the application, so that Start may run it again.
	void Stop();
	// Stops and starts the program again, as a user would the next day.
	void Restart(const std::vector<std::string>& files = {});

	const ScratchFolder& Home() const { return fHome; }
	ZipWindow* Window() const;
	MiCLV* List() const;
	// The handler of the open archive, read under the window's lock.
	ZipMiArch* Handler() const;

	// As the user: a menu item by its labels, a toolbar button by its label, a drop. Each
	// waits until every looper is idle, unless told not to (when what it opens blocks one).
	void Pick(const std::vector<std::string>& labels, bool waitIdle = true) const;
	void PressButton(const char* label, bool waitIdle = true) const;
	void Drop(const std::vector<std::string>& paths) const;
	// Selects the rows of those names, the first alone, the others with the command key.
	void SelectRows(const std::vector<std::string>& names) const;
	// Where a click lands on the row of that name, in window coordinates; fails the test
	// when no row has it.
	BPoint RowPoint(const std::string& name) const;
	// Right-clicks the list and picks the context menu's item; returns without waiting.
	void ContextMenu(const char* item) const;
	// Chooses entries in the open panel of that title: the rows of those names in the
	// folder it shows, then its default button.
	void ChooseInPanel(const char* title, const std::vector<std::string>& names) const;

	// The view of that name inside the view named parent.
	BView* ViewIn(BWindow* window, const char* parent, const char* name) const;

	// Waits for the operation of the open archive's handler to end and every looper to be
	// idle; false at the time-out.
	bool WaitForOperation() const;
	// The stored names of the rows, in list order, once the operation is over.
	std::vector<std::string> Rows() const;
	std::string Title() const;
	std::string Status() const;
	// What the status line says beside the path: the listing's summary, or a result.
	std::string Detail() const;
	// The command lines the handler ran, each joined by blanks.
	std::vector<std::string> Commands() const;

	// A zip archive in Home() of these files (name, content), made by zip from a folder
	// elsewhere, so that the panels show only what a test puts there.
	std::string MakeZip(const std::string& name,
		const std::vector<std::pair<std::string, std::string>>& files) const;

	ScratchFolder fHome;
	ScratchFolder fConfig;
	ScratchFolder fRuntime;
	ScratchFolder fTemp;
	ScopedEnv fHomeVariable{"HOME", fHome.Path().c_str()};
	ScopedEnv fConfigVariable{"XDG_CONFIG_HOME", fConfig.Path().c_str()};
	ScopedEnv fRuntimeVariable{"XDG_RUNTIME_DIR", fRuntime.Path().c_str()};
	ScopedEnv fTempVariable{"TMPDIR", fTemp.Path().c_str()};
	ScratchFolder fSources;
	ScopedEnv fOpener{"VESKZIP_FILE_MANAGER", "/bin/true"};
	kit::testing::Desktop desktop;
	ZipApp* app = nullptr;
	std::thread fRunner;
	std::mutex fEndMutex;
	std::condition_variable fEndChanged;
	bool fEnded = false;
};
