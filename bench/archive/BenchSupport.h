#pragma once
// What the archive benchmarks share: archives made once and kept in the build folder, the
// raw child programs timed with their output drained through a pipe, and stand-ins for the
// application and the main window around one engine.

#include <atomic>
#include <string>
#include <vector>

#include "archive/ArchiveDialogs.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Looper.h"

namespace bench {

double Now();
// Resident memory of this process, in bytes.
size_t ResidentBytes();
// A folder kept between runs for the benchmarks' archives.
std::string DataFolder();
// Runs argv (no shell) with its standard output drained by this process; seconds taken.
double TimeRaw(const std::vector<std::string>& argv);
// Runs argv and waits; its exit status.
int Run(const std::vector<std::string>& argv, const std::string& folder);
// An archive of count small entries (made with zip the first time, then kept).
std::string ArchiveOfEntries(int count);
void RemoveTree(const std::string& path);
std::string MakeTempFolder();

class Dialogs final : public ArchiveDialogs {
public:
	int32 Ask(const std::string&) override { return kAnswerYesToAll; }
	void Alert(AlertKind, const std::string& text) override;
};

// Opens "w>ExtDlg" on "nwdl" and closes it on "qtdl"; counts progress steps.
class App final : public BLooper {
public:
	App() : BLooper("bench app") {}
	void MessageReceived(BMessage* message) override;
	std::atomic<int> steps{0};

private:
	BLooper* fProgress = nullptr;
};

// Keeps every row it gets, as the contents list would.
class Window final : public BLooper {
public:
	Window() : BLooper("bench window", B_NORMAL_PRIORITY, 1000) {}
	void MessageReceived(BMessage* message) override;
	std::vector<BMessage*> rows;
	~Window() override;
};

struct Engine {
	Engine();
	~Engine();
	// Waits for the operation and for every looper to be idle.
	void Finish(thread_id operation);
	Dialogs dialogs;
	App* app;
	Window* window;
	ZipMiArch* handler;
};

}
