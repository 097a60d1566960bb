#pragma once
// Stand-ins for what surrounds the archive engine, shared by its tests and its benchmarks:
// the application (which opens the progress window "ExtDlg" on "nwdl" and closes it on
// "qtdl"), the main window (which keeps the rows and answers "aniq" by ending the
// operation), and the user (scripted answers and alerts). Nothing here knows the test
// framework: what goes wrong is handed to the failure handler, which the tests point at it.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "archive/ArchiveDialogs.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Looper.h"

namespace harness {

// Called with a description of each failure of the harness (a question nobody scripted, an
// operation that did not end); prints on standard error until set.
void SetFailureHandler(std::function<void(const std::string&)> handler);
void Fail(const std::string& what);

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

	// Answers given in order; once they run out, a question is a failure answered Cancel,
	// unless a standing answer is set.
	void Answer(std::vector<int32> answers);
	void AnswerAlways(int32 answer) { fStanding = answer; }
	// Alerts are also printed on standard error.
	void PrintAlerts(bool print) { fPrint = print; }
	int32 Ask(const std::string& question) override;
	void Alert(AlertKind kind, const std::string& text) override;
	// Passwords given in order, "" for Cancel; once they run out, Cancel (and a failure).
	void AnswerPasswords(std::vector<std::string> passwords);
	bool AskPassword(const PasswordQuestion& question, SecretBuffer* password) override;
	// "purpose:archive:entry:verdict" for every password question, in order.
	std::vector<std::string> PasswordQuestions() const;
	// Called on the asking thread before each password is given (to look at the processes).
	void OnPasswordAsked(std::function<void(const std::string& password)> hook)
	{
		fOnPassword = std::move(hook);
	}
	std::vector<std::string> Questions() const;
	std::vector<Alerted> Alerts() const;

private:
	mutable std::mutex fMutex;
	std::deque<int32> fAnswers;
	std::deque<std::string> fPasswords;
	std::vector<std::string> fPasswordQuestions;
	std::function<void(const std::string&)> fOnPassword;
	std::vector<std::string> fQuestions;
	std::vector<Alerted> fAlerts;
	int32 fStanding = -1;
	bool fPrint = false;
};

class AppStandIn final : public BLooper {
public:
	AppStandIn() : BLooper("app stand-in") {}
	void MessageReceived(BMessage* message) override;
	// "nwdl:N", "inbr:TEXT", "stan", "plan", "qtdl", in order.
	std::vector<std::string> Log() const { return fLog.Entries(); }
	// The "operation" of each "nwdl", in order.
	std::vector<int32> Operations() const;
	// Opens no progress window on "nwdl", as an application that does not answer.
	void IgnoreProgress(bool ignore) { fIgnoreProgress = ignore; }
	std::atomic<int> steps{0};

private:
	EventLog fLog;
	mutable std::mutex fMutex;
	std::vector<int32> fOperations;
	BLooper* fProgress = nullptr;
	std::atomic<bool> fIgnoreProgress{false};
};

class WindowStandIn final : public BLooper {
public:
	// keepRows: every row message is kept, as the contents list would, and rows are not
	// logged by name (for benchmarks of many rows).
	explicit WindowStandIn(bool keepRows = false);
	~WindowStandIn() override;
	void MessageReceived(BMessage* message) override;
	void SetHandler(ZipMiArch* handler) { fHandler = handler; }
	void SetApp(BLooper* app) { fApp = app; }
	// Row names, "uPdT" and "aniq[:open]", in order.
	std::vector<std::string> Log() const { return fLog.Entries(); }
	// The ends of listings and operations, in order: "lsdn ENTRIES BYTES PACKED LARGEST
	// LARGEST_PACKED" and "opdn OPERATION OUTCOME ENTRIES[ FOLDER]".
	std::vector<std::string> Ends() const { return fEnds.Entries(); }
	std::vector<std::string> Rows() const;
	// The name each row shows: its visible form when it has one, else its name.
	std::vector<std::string> ShownRows() const;
	// Each row's method as the list shows it, "!" after one that unzip does not extract.
	std::vector<std::string> Methods() const;
	// The names of the rows marked as showing another entry's name, in order.
	std::vector<std::string> ClashRows() const { return fClashes.Entries(); }
	int32 Aborts() const;
	// The child ids that "aniq" named.
	std::vector<thread_id> AbortedChildren() const;
	size_t KeptRows() const { return fKept.size(); }
	// Every other message the engine sent, of that code, in order.
	std::vector<BMessage> Received(uint32 what) const;
	// "NAME=KIND" for every row that carried a lock, in order.
	std::vector<std::string> Locks() const { return fLocks.Entries(); }

private:
	EventLog fLog;
	EventLog fShown;
	EventLog fMethods;
	EventLog fClashes;
	EventLog fLocks;
	EventLog fEnds;
	bool fKeepRows;
	std::vector<BMessage*> fKept;
	mutable std::mutex fMutex;
	std::vector<thread_id> fAbortedChildren;
	std::vector<BMessage> fOthers;
	ZipMiArch* fHandler = nullptr;
	BLooper* fApp = nullptr;
};

// One engine with its surroundings; loopers are started and quit with it.
struct Engine {
	// dialogs: the handler's; the scripted ones when null.
	explicit Engine(ArchiveDialogs* dialogs = nullptr, bool keepRows = false);
	~Engine();
	// Waits (at most 60 s, or 600 s with keepRows) for the operation thread and then for
	// every looper to be idle; false (and a failure) when either did not happen.
	bool Finish(thread_id operation);

	ScriptedDialogs dialogs;
	AppStandIn* app;
	WindowStandIn* window;
	ZipMiArch* handler;

private:
	bigtime_t fLimit;
};

// Runs a program (argument vector, no shell) in a folder, standard input empty, standard
// output and error into output when given; its exit status, -1 when it did not run.
int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
	std::string* output = nullptr);

}
