/*
 * Drives the running application from the test's thread and reads back what its window shows. The
 * runner thread publishes app and later its end under one mutex and condition variable; Start and
 * Quit wait on that pair, and the application is deleted only after the thread is joined. Input
 * helpers find a row or view under the window's lock, release it and then send the click through
 * desktop. Rows waits for the current operation first, so row lookups see its result. Helpers that
 * reach the window go through app, so Start must come before them.
 */
#include "tests/app/AppTestSupport.h"

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "dialogs/BTN.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/StringView.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"

using kit::testing::Desktop;

void AppTest::SetUp()
{
	// Static because its address is handed over: the object has to outlive this test's fixture.
	static KitArchiveDialogs dialogs;
	SetDefaultArchiveDialogs(&dialogs);
	// As main() does: the alerts are shown under the program's name.
	ZipApp::PresentToDesktop();
}

void AppTest::TearDown()
{
	if (app != nullptr && !fEnded) {
		EXPECT_TRUE(Quit());
	}
	// After a successful Quit the thread is joined already. It is still joinable when the
	// application ended by itself, as WaitForEnd does not join, and destroying a joinable
	// std::thread would terminate the process.
	if (fRunner.joinable())
		fRunner.join();
	delete app;
	app = nullptr;
}

void AppTest::Start(const std::vector<std::string>& files)
{
	std::vector<std::string> args{"veskzip"};
	args.insert(args.end(), files.begin(), files.end());
	// The application is made on the thread that runs it, which holds its lock until then.
	fRunner = std::thread([this, args]() mutable {
		// These pointers lead into args, the lambda's own copy, which lives until the thread's
		// function returns and so all through Run.
		std::vector<char*> argv;
		for (std::string& arg : args)
			argv.push_back(arg.data());
		auto* made = new ZipApp;
		made->SetArgs(int(argv.size()), argv.data());
		{
			std::lock_guard lock(fEndMutex);
			app = made;
			fEndChanged.notify_all();
		}
		made->Run();
		std::lock_guard lock(fEndMutex);
		fEnded = true;
		fEndChanged.notify_all();
	});
	std::unique_lock lock(fEndMutex);
	ASSERT_TRUE(fEndChanged.wait_for(lock, std::chrono::seconds(60), [this] { return app != nullptr; }));
	// The runner needs this mutex to report its end, so it must not be held during the waits
	// below.
	lock.unlock();
	// From Run on, the application counts as busy until it has posted the command line's
	// refs, so the wait for idle loopers below also waits for those to be handled.
	bigtime_t until = system_time() + Desktop::kTimeout;
	// app is published before Run is called, so the application may not be running yet; this looks
	// again every 1000 microseconds.
	while (!app->IsRunning() && system_time() < until)
		snooze(1000);
	ASSERT_TRUE(app->IsRunning());
	desktop.WaitIdle();
}

bool AppTest::WaitForEnd()
{
	// The predicate is tested before waiting, so an end that came earlier returns true at once.
	std::unique_lock lock(fEndMutex);
	return fEndChanged.wait_for(lock, std::chrono::seconds(60), [this] { return fEnded; });
}

bool AppTest::Quit()
{
	app->PostMessage(B_QUIT_REQUESTED);
	// On a time-out the thread stays unjoined, since join would block for as long as Run does.
	if (!WaitForEnd())
		return false;
	fRunner.join();
	return true;
}

void AppTest::Stop()
{
	ASSERT_TRUE(Quit());
	delete app;
	app = nullptr;
	// Left true, it would make the next WaitForEnd return at once and TearDown skip its Quit.
	fEnded = false;
}

void AppTest::Restart(const std::vector<std::string>& files)
{
	Stop();
	Start(files);
}

ZipWindow* AppTest::Window() const
{
	return app->mainWindow;
}

MiCLV* AppTest::List() const
{
	return Window()->ContentsList()->listView;
}

ZipMiArch* AppTest::Handler() const
{
	ZipWindow* window = Window();
	// Null when the lock is not had in time. WaitForOperation takes that as nothing left to wait
	// for, Commands as no commands.
	if (!kit::lock_live_window(window, Desktop::kTimeout))
		return nullptr;
	ZipMiArch* handler = window->ArchiveHandler();
	window->Unlock();
	return handler;
}

void AppTest::Pick(const std::vector<std::string>& labels, bool waitIdle) const
{
	// A failed ASSERT leaves only this helper; the test that called it goes on.
	ASSERT_TRUE(kit::HeadlessExtensions::Get().PickMenuItem(Window()->Token(), labels));
	if (waitIdle)
		desktop.WaitIdle();
}

void AppTest::PressButton(const char* label, bool waitIdle) const
{
	ZipWindow* window = Window();
	BView* pressed = nullptr;
	window->Lock();
	BView* toolbar = window->FindView("recuadro");
	for (int32 i = 0; toolbar != nullptr && i < toolbar->CountChildren(); i++) {
		auto* button = dynamic_cast<BTN*>(toolbar->ChildAt(i));
		if (button != nullptr && std::string(button->ButtonLabel()) == label)
			pressed = button;
	}
	// Unlocked before the click, because the window's looper needs the lock to handle it.
	window->Unlock();
	ASSERT_NE(pressed, nullptr) << label;
	desktop.Click(pressed);
	if (waitIdle)
		desktop.WaitIdle();
}

void AppTest::Drop(const std::vector<std::string>& paths) const
{
	ASSERT_TRUE(kit::HeadlessExtensions::Get().DropFiles(Window()->Token(), paths, BPoint(150, 200)));
	desktop.WaitIdle();
}

namespace {

// Where a click lands on a row of the list, in window coordinates.
BPoint row_point(MiCLV* list, int32 index)
{
	// The middle of the row: with rows 20 high, index 3 gives 20 * 3 + 10 = 70.
	float height = list->RowHeight();
	return list->ConvertToWindow(BPoint(60, height * float(index) + height / 2));
}

}

BPoint AppTest::RowPoint(const std::string& name) const
{
	std::vector<std::string> rows = Rows();
	auto found = std::find(rows.begin(), rows.end(), name);
	// EXPECT, because ASSERT cannot be used in a function that returns a value. For a missing name
	// the index below equals the row count, so the point lies one row past the last.
	EXPECT_NE(found, rows.end()) << name << " is not listed";
	Window()->Lock();
	BPoint where = row_point(List(), int32(found - rows.begin()));
	Window()->Unlock();
	return where;
}

void AppTest::SelectRows(const std::vector<std::string>& names) const
{
	std::vector<std::string> rows = Rows();
	MiCLV* list = List();
	for (size_t i = 0; i < names.size(); i++) {
		// Finds the first row of that name, in the list as it was before the first click.
		auto found = std::find(rows.begin(), rows.end(), names[i]);
		ASSERT_NE(found, rows.end()) << names[i] << " is not listed";
		Window()->Lock();
		BPoint where = row_point(list, int32(found - rows.begin()));
		Window()->Unlock();
		uint32 modifiers = i == 0 ? 0 : uint32(B_COMMAND_KEY);
		desktop.MouseDownAt(Window(), where, B_PRIMARY_MOUSE_BUTTON, 1, modifiers);
		desktop.MouseUpAt(Window(), where, modifiers);
		desktop.WaitIdle();
	}
}

void AppTest::ContextMenu(const char* item) const
{
	Window()->Lock();
	BPoint where = row_point(List(), 0);
	Window()->Unlock();
	desktop.MouseDownAt(Window(), where, B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(kit::HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout));
	ASSERT_TRUE(kit::HeadlessExtensions::Get().PickPopUpItem(item));
	desktop.MouseUpAt(Window(), where);
}

void AppTest::ChooseInPanel(const char* title, const std::vector<std::string>& names) const
{
	BWindow* panel = desktop.WaitForWindow(title);
	ASSERT_NE(panel, nullptr) << title;
	desktop.WaitIdle();
	for (size_t i = 0; i < names.size(); i++)
		ClickRow(desktop, panel, names[i], i == 0 ? 0 : uint32(B_COMMAND_KEY));
	Press(desktop, panel, "default button");
}

bool AppTest::WaitForOperation() const
{
	// Lets the loopers handle what the test just sent, so that an operation it starts has its
	// thread before that is asked for.
	if (!desktop.WaitIdle())
		return false;
	ZipMiArch* handler = Handler();
	if (handler == nullptr)
		return true;
	thread_id operation = handler->OperationThread();
	status_t waited = wait_for_thread_etc(operation, B_RELATIVE_TIMEOUT, 60'000'000, nullptr);
	// B_BAD_THREAD_ID means there is no such thread any more, which counts as ended. The last wait
	// covers messages the operation posted before it ended.
	if (waited != B_OK && waited != B_BAD_THREAD_ID)
		return false;
	return desktop.WaitIdle();
}

std::vector<std::string> AppTest::Rows() const
{
	std::vector<std::string> rows;
	// Must come before the lock: a looper whose window is held here could not finish its work.
	EXPECT_TRUE(WaitForOperation());
	ZipWindow* window = Window();
	window->Lock();
	MiCLV* list = List();
	for (int32 i = 0; i < list->CountItems(); i++)
		rows.push_back(MiItem::EntryName(list->ItemAt(i)));
	window->Unlock();
	return rows;
}

// Title, Status and Detail do not call WaitForOperation; a test that expects an operation's result
// there calls it first.
std::string AppTest::Title() const
{
	return desktop.Inspect(Window()).title;
}

std::string AppTest::Status() const
{
	return desktop.Inspect(desktop.FindView(Window(), "Text Bar")).label;
}

std::string AppTest::Detail() const
{
	return desktop.Inspect(desktop.FindView(Window(), "Status Detail")).label;
}

std::vector<std::string> AppTest::Commands() const
{
	std::vector<std::string> lines;
	ZipMiArch* handler = Handler();
	if (handler == nullptr)
		return lines;
	for (const Arguments& command : handler->CommandsRun()) {
		std::string line;
		// {"zip", "-r", "a.zip"} becomes "zip -r a.zip". Nothing is quoted, so an argument holding
		// a blank looks like two.
		for (const std::string& argument : command)
			line += (line.empty() ? "" : " ") + argument;
		lines.push_back(line);
	}
	return lines;
}

std::string AppTest::MakeZip(const std::string& name,
	const std::vector<std::pair<std::string, std::string>>& files) const
{
	// For name "a.zip" and file "x/y.txt" the content goes to a.zip/x/y.txt under fSources, and
	// the archive to a.zip under fHome. MakeArchive gets the names relative to that folder.
	std::string folder = fSources / name;
	std::vector<std::string> names;
	for (const auto& [file, content] : files) {
		WriteFile(folder + "/" + file, content);
		names.push_back(file);
	}
	std::string archive = fHome / name;
	MakeArchive(archive, folder, names);
	return archive;
}

BView* AppTest::ViewIn(BWindow* window, const char* parent, const char* name) const
{
	desktop.WaitIdle();
	BView* found = nullptr;
	window->Lock();
	// Searching inside the parent keeps a view of the same name elsewhere in the window from being
	// taken.
	if (BView* outer = window->FindView(parent))
		found = outer->FindView(name);
	window->Unlock();
	EXPECT_NE(found, nullptr) << parent << " " << name;
	return found;
}
