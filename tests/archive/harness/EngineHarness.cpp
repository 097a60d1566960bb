/*
 * Runs an archive handler against two loopers, one in the application's place and one in the main
 * window's, with dialogs that answer from queues. Most messages the loopers get become short text
 * entries, which callers read back as copies taken under a lock. Engine starts both loopers, then
 * makes the handler that reports to the window; its destructor retires the handler first, lets the
 * loopers drain, and only then quits them. Call Finish before reading results: an operation's
 * thread can end while its last messages are still queued. Trouble in any of this goes through
 * Fail.
 */
#include "tests/archive/harness/EngineHarness.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/kernel/OS.h"
#include "runner/MessageCodes.h"

extern char** environ;

namespace harness {

namespace {

std::mutex gFailureMutex;
std::function<void(const std::string&)> gFailure;

}

void SetFailureHandler(std::function<void(const std::string&)> handler)
{
	std::lock_guard lock(gFailureMutex);
	gFailure = std::move(handler);
}

void Fail(const std::string& what)
{
	// The handler is copied under the lock and called outside it, so it may itself call Fail or
	// SetFailureHandler without deadlocking on this mutex.
	std::function<void(const std::string&)> handler;
	{
		std::lock_guard lock(gFailureMutex);
		handler = gFailure;
	}
	if (handler)
		handler(what);
	else
		std::fprintf(stderr, "harness: %s\n", what.c_str());
}

void EventLog::Add(std::string entry)
{
	std::lock_guard lock(fMutex);
	fEntries.push_back(std::move(entry));
}

std::vector<std::string> EventLog::Entries() const
{
	std::lock_guard lock(fMutex);
	return fEntries;
}

void ScriptedDialogs::Answer(std::vector<int32> answers)
{
	std::lock_guard lock(fMutex);
	fAnswers.insert(fAnswers.end(), answers.begin(), answers.end());
}

int32 ScriptedDialogs::Ask(const std::string& question)
{
	std::unique_lock lock(fMutex);
	fQuestions.push_back(question);
	// Queued answers win over the standing one, and a negative standing answer means none is set.
	// Answer({1}) with AnswerAlways(2) gives 1, then 2 from there on.
	if (fAnswers.empty()) {
		if (fStanding >= 0)
			return fStanding;
		// Unlocked first, because a failure handler may read Questions(), which takes the same
		// mutex.
		lock.unlock();
		Fail("unexpected question: " + question);
		return kAnswerCancel;
	}
	int32 answer = fAnswers.front();
	fAnswers.pop_front();
	return answer;
}

void ScriptedDialogs::AnswerPasswords(std::vector<std::string> passwords)
{
	std::lock_guard lock(fMutex);
	fPasswords.insert(fPasswords.end(), passwords.begin(), passwords.end());
}

bool ScriptedDialogs::AskPassword(const PasswordQuestion& question, SecretBuffer* password)
{
	std::unique_lock lock(fMutex);
	fPasswordQuestions.push_back(std::string(question.purpose == PasswordQuestion::kReading
		? "read" : "encrypt") + ":" + question.archive + ":" + question.entry + ":"
		+ question.verdict);
	if (fPasswords.empty()) {
		lock.unlock();
		Fail("unexpected password question for " + question.entry);
		return false;
	}
	std::string given = fPasswords.front();
	fPasswords.pop_front();
	// Copied so that it can run unlocked and call back into these dialogs. A Cancel returns before
	// the hook is reached.
	auto hook = fOnPassword;
	lock.unlock();
	if (given.empty())
		return false;
	if (hook)
		hook(given);
	return password->Assign(given.data(), given.size());
}

std::vector<std::string> ScriptedDialogs::PasswordQuestions() const
{
	std::lock_guard lock(fMutex);
	return fPasswordQuestions;
}

void ScriptedDialogs::Alert(AlertKind kind, const std::string& text)
{
	std::lock_guard lock(fMutex);
	fAlerts.push_back({kind, text, find_thread(nullptr)});
	if (fPrint)
		std::fprintf(stderr, "alert: %s\n", text.c_str());
}

std::vector<std::string> ScriptedDialogs::Questions() const
{
	std::lock_guard lock(fMutex);
	return fQuestions;
}

std::vector<ScriptedDialogs::Alerted> ScriptedDialogs::Alerts() const
{
	std::lock_guard lock(fMutex);
	return fAlerts;
}

std::vector<int32> AppStandIn::Operations() const
{
	std::lock_guard lock(fMutex);
	return fOperations;
}

void AppStandIn::MessageReceived(BMessage* message)
{
	std::string entry;
	switch (message->what) {
		case kMsgNewProgress:
			entry = "nwdl:" + std::to_string(message->GetInt32(kNumFilesField, -1));
			{
				std::lock_guard lock(fMutex);
				fOperations.push_back(message->GetInt32(kOperationField, 0));
			}
			// A second request while a progress looper is open reuses it. Only this looper's
			// thread touches fProgress, so it needs no mutex, unlike fOperations, which tests read
			// from their own thread.
			if (fProgress == nullptr && !fIgnoreProgress) {
				fProgress = new BLooper("w>ExtDlg");
				fProgress->Run();
			}
			break;
		case kMsgProgressStep:
			steps++;
			entry = std::string("inbr:") + message->GetString(kProgressNameField, "");
			break;
		case kMsgStopAnimation: entry = "stan"; break;
		case kMsgPlayAnimation: entry = "plan"; break;
		case kMsgCloseProgress:
			entry = "qtdl";
			if (fProgress != nullptr) {
				// Quit must be called with the looper locked, and it deletes the looper, so there
				// is neither an unlock nor a delete here.
				fProgress->Lock();
				fProgress->Quit();
				fProgress = nullptr;
			}
			break;
		default:
			BLooper::MessageReceived(message);
			return;
	}
	fLog.Add(entry);
}

WindowStandIn::WindowStandIn(bool keepRows)
	: BLooper("window stand-in", B_NORMAL_PRIORITY, keepRows ? 1000 : 200), fKeepRows(keepRows)
{
}

WindowStandIn::~WindowStandIn()
{
	for (BMessage* row : fKept)
		delete row;
}

void WindowStandIn::MessageReceived(BMessage* message)
{
	std::string entry;
	switch (message->what) {
		case kMsgListingLine:
			if (fKeepRows) {
				// Detaching takes ownership from the looper, which would otherwise delete the
				// message after this call; the destructor frees it. Returning here leaves Rows,
				// ShownRows, Methods and Locks empty with keepRows.
				fKept.push_back(DetachCurrentMessage());
				return;
			}
			entry = std::string("row:") + message->GetString("8", "");
			if (int32 lock = message->GetInt32(kLockedField, 0))
				fLocks.Add(std::string(message->GetString("8", "")) + "=" + std::to_string(lock));
			fShown.Add(message->GetString(kShownNameField, message->GetString("8", "")));
			if (message->GetBool(kNameClashField, false))
				fClashes.Add(message->GetString("8", ""));
			// One entry per row, as in fShown, so both line up by index with Rows(). fLocks and
			// fClashes get entries for some rows only and do not.
			fMethods.Add(std::string(message->GetString("1", ""))
				+ (message->GetBool(kUnsupportedMethodField, false) ? "!" : ""));
			break;
		case kMsgArchiveChanged:
			entry = "uPdT";
			break;
		// Ends have a log of their own. Three entries of 100 bytes packed to 60, the largest 50
		// and 30, give "lsdn 3 100 60 50 30"; two encrypted, one with AES, add " locked 2/1". A
		// missing field shows as -1.
		case kMsgListingDone: {
			std::string end = "lsdn";
			for (const char* field : {kEntriesField, kBytesField, kPackedField, kLargestField,
					kLargestPackedField})
				end += " " + std::to_string(message->GetInt64(field, -1));
			if (int64 encrypted = message->GetInt64(kEncryptedField, 0))
				end += " locked " + std::to_string(encrypted) + "/"
					+ std::to_string(message->GetInt64(kAesField, 0));
			fEnds.Add(end);
			return;
		}
		case kMsgOperationDone: {
			std::string end = "opdn " + std::to_string(message->GetInt32(kOperationField, -1))
				+ " " + std::to_string(message->GetInt32(kOutcomeField, -1)) + " "
				+ std::to_string(message->GetInt64(kEntriesField, -1));
			if (const char* folder = message->GetString(kFolderField))
				end += std::string(" ") + folder;
			fEnds.Add(end);
			return;
		}
		case kMsgAbortOperation: {
			// As the main window does: end the child, then the operation; close the progress.
			int32 operation = -1, child = -1;
			message->FindInt32(kThreadIdField, 0, &operation);
			message->FindInt32(kThreadIdField, 1, &child);
			{
				std::lock_guard lock(fMutex);
				fAbortedChildren.push_back(child);
			}
			kill_thread(child);
			kill_thread(operation);
			// Waiting for both threads means neither still runs when the progress is closed and
			// "aniq" is logged.
			wait_for_thread(child, nullptr);
			wait_for_thread(operation, nullptr);
			if (fApp)
				fApp->PostMessage(kMsgCloseProgress);
			// The field's presence decides, not its value: a false kOpenField still counts as
			// open.
			bool open = message->HasData(kOpenField, B_BOOL_TYPE);
			if (!open && fHandler)
				fHandler->QuitaAlarma();
			entry = open ? "aniq:open" : "aniq";
			break;
		}
		default: {
			std::lock_guard lock(fMutex);
			fOthers.push_back(*message);
			return;
		}
	}
	fLog.Add(entry);
}

std::vector<std::string> WindowStandIn::Rows() const
{
	std::vector<std::string> rows;
	for (const std::string& entry : Log())
		if (entry.rfind("row:", 0) == 0)
			rows.push_back(entry.substr(4));
	return rows;
}

std::vector<std::string> WindowStandIn::ShownRows() const
{
	return fShown.Entries();
}

std::vector<BMessage> WindowStandIn::Received(uint32 what) const
{
	std::lock_guard lock(fMutex);
	std::vector<BMessage> found;
	for (const BMessage& message : fOthers)
		if (message.what == what)
			found.push_back(message);
	return found;
}

std::vector<std::string> WindowStandIn::Methods() const
{
	return fMethods.Entries();
}

int32 WindowStandIn::Aborts() const
{
	int32 count = 0;
	// Matches the prefix, so "aniq" and "aniq:open" both count.
	for (const std::string& entry : Log())
		count += entry.rfind("aniq", 0) == 0;
	return count;
}

std::vector<thread_id> WindowStandIn::AbortedChildren() const
{
	std::lock_guard lock(fMutex);
	return fAbortedChildren;
}

Engine::Engine(ArchiveDialogs* given, bool keepRows)
	: app(new AppStandIn), window(new WindowStandIn(keepRows)),
	  fLimit(keepRows ? 600'000'000 : 60'000'000)
{
	// Both loopers run before the handler exists, so whatever it posts is handled.
	app->Run();
	window->Run();
	handler = new ZipMiArch(window, given ? given : &dialogs);
	handler->SetApplication(BMessenger(app));
	window->SetHandler(handler);
	window->SetApp(app);
}

Engine::~Engine()
{
	MiArch::Retire(handler);
	// Found by name. A negative id means the thread has already ended, so there is nothing to wait
	// for.
	thread_id reaper = find_thread("Retiring archive");
	if (reaper >= 0 && wait_for_thread_etc(reaper, B_RELATIVE_TIMEOUT, fLimit, nullptr) != B_OK)
		Fail("the handler was not retired");
	if (kit::wait_for_loopers_idle(fLimit) != B_OK)
		Fail("the loopers did not become idle");
	// The window goes first because its abort case posts to the application's looper.
	window->Lock();
	window->Quit();
	app->Lock();
	app->Quit();
}

bool Engine::Finish(thread_id operation)
{
	status_t result = wait_for_thread_etc(operation, B_RELATIVE_TIMEOUT, fLimit, nullptr);
	// B_BAD_THREAD_ID means the thread was gone before the wait began, which counts as ended.
	if (result != B_OK && result != B_BAD_THREAD_ID) {
		Fail("the operation did not end");
		return false;
	}
	if (kit::wait_for_loopers_idle(fLimit) != B_OK) {
		Fail("the loopers did not become idle");
		return false;
	}
	return true;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
	std::string* output)
{
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// The parent's write end has to go before the reading, or read would never see the end of the
	// output.
	close(pipeFds[1]);
	std::string text;
	char buffer[65536];
	// Reads to the end even when output is null, so the child cannot block on a full pipe.
	for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
		if (output)
			text.append(buffer, size_t(got));
	close(pipeFds[0]);
	if (output)
		*output = text;
	// pid is set only by a successful spawn, so this comes before waitpid.
	if (error != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
