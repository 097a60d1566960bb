#pragma once
// Stand-ins for what surrounds the archive engine: the application (which opens the progress
// window "ExtDlg" on "nwdl" and closes it on "qtdl"), the main window (which keeps the rows and
// answers "aniq" by ending the operation), and the user (scripted answers and alerts).

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "archive/ArchiveDialogs.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Looper.h"

// Events in the order they happened, from any thread.
class EventLog {
public:
	void Add(std::string entry);
	std::vector<std::string> Entries() const;

private:
	mutable std::mutex fMutex;
	std::vector<std::string> fEntries;
};

class ScriptedDialogs final : public ArchiveDialogs {
public:
	struct Alerted {
		AlertKind kind;
		std::string text;
		thread_id thread;
	};

	void Answer(std::vector<int32> answers);
	int32 Ask(const std::string& question) override;
	void Alert(AlertKind kind, const std::string& text) override;
	std::vector<std::string> Questions() const;
	std::vector<Alerted> Alerts() const;

private:
	mutable std::mutex fMutex;
	std::deque<int32> fAnswers;
	std::vector<std::string> fQuestions;
	std::vector<Alerted> fAlerts;
};

class AppStandIn final : public BLooper {
public:
	AppStandIn() : BLooper("app stand-in") {}
	void MessageReceived(BMessage* message) override;
	// "nwdl:N", "inbr:TEXT", "stan", "plan", "qtdl", in order.
	std::vector<std::string> Log() const { return fLog.Entries(); }

private:
	EventLog fLog;
	BLooper* fProgress = nullptr;
};

class WindowStandIn final : public BLooper {
public:
	WindowStandIn() : BLooper("window stand-in") {}
	void MessageReceived(BMessage* message) override;
	void SetHandler(ZipMiArch* handler) { fHandler = handler; }
	void SetApp(BLooper* app) { fApp = app; }
	// Row names, "uPdT" and "aniq[:open]", in order.
	std::vector<std::string> Log() const { return fLog.Entries(); }
	std::vector<std::string> Rows() const;
	int32 Aborts() const;

private:
	EventLog fLog;
	ZipMiArch* fHandler = nullptr;
	BLooper* fApp = nullptr;
};

// One engine with its surroundings; loopers are started and quit with it.
struct Engine {
	// dialogs: the handler's; the scripted ones when null, the program's own when false.
	explicit Engine(bool scripted = true);
	~Engine();
	// Waits (at most 60 s) for the operation thread and then for every looper to be idle.
	void Finish(thread_id operation);

	ScriptedDialogs dialogs;
	AppStandIn* app;
	WindowStandIn* window;
	ZipMiArch* handler;
};
