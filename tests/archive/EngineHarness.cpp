/*
 * Stands in for the application, the main window and the user, so that tests can run the real
 * archive engine and then read what it did. Messages arrive on two loopers, which act on them and
 * log short strings; questions are answered from a script and recorded with the alerts. Mutexes
 * guard these records because engine, looper and test threads share them. Engine starts the
 * loopers before it makes the handler and takes them down after retiring it.
 */
#include "tests/archive/EngineHarness.h"

#include <gtest/gtest.h>

#include "kit/kernel/OS.h"
#include "runner/MessageCodes.h"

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
	std::lock_guard lock(fMutex);
	fQuestions.push_back(question);
	// An unscripted question fails the test but still answers Cancel, so the operation can end
	// rather than wait for a user.
	if (fAnswers.empty()) {
		ADD_FAILURE() << "unexpected question: " << question;
		return kAnswerCancel;
	}
	int32 answer = fAnswers.front();
	fAnswers.pop_front();
	return answer;
}

void ScriptedDialogs::Alert(AlertKind kind, const std::string& text)
{
	std::lock_guard lock(fMutex);
	fAlerts.push_back({kind, text, find_thread(nullptr)});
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

void AppStandIn::MessageReceived(BMessage* message)
{
	std::string entry;
	switch (message->what) {
		case kMsgNewProgress:
			entry = "nwdl:" + std::to_string(message->GetInt32(kNumFilesField, -1));
			// A second "nwdl" while the progress is open is logged but opens no second looper.
			if (fProgress == nullptr) {
				fProgress = new BLooper("w>ExtDlg");
				fProgress->Run();
			}
			break;
		case kMsgProgressStep:
			entry = std::string("inbr:") + message->GetString(kProgressNameField, "");
			break;
		case kMsgStopAnimation: entry = "stan"; break;
		case kMsgPlayAnimation: entry = "plan"; break;
		case kMsgCloseProgress:
			entry = "qtdl";
			if (fProgress != nullptr) {
				// Quit needs the looper locked and destroys it, so the pointer is cleared for the
				// next "nwdl" to open a new one.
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

void WindowStandIn::MessageReceived(BMessage* message)
{
	std::string entry;
	switch (message->what) {
		case kMsgListingLine:
			entry = std::string("row:") + message->GetString("8", "");
			break;
		case kMsgArchiveChanged:
			entry = "uPdT";
			break;
		case kMsgAbortOperation: {
			// As the main window does: end the child, then the operation; close the progress.
			int32 operation = -1, child = -1;
			message->FindInt32(kThreadIdField, 0, &operation);
			message->FindInt32(kThreadIdField, 1, &child);
			kill_thread(child);
			kill_thread(operation);
			wait_for_thread(child, nullptr);
			wait_for_thread(operation, nullptr);
			if (fApp)
				fApp->PostMessage(kMsgCloseProgress);
			bool open = message->HasData(kOpenField, B_BOOL_TYPE);
			// After a failed opening the alert stays disarmed, so a repeated failure is silent;
			// after other operations it is armed again.
			if (!open && fHandler)
				fHandler->QuitaAlarma();
			entry = open ? "aniq:open" : "aniq";
			break;
		}
		default:
			BLooper::MessageReceived(message);
			return;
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

int32 WindowStandIn::Aborts() const
{
	int32 count = 0;
	for (const std::string& entry : Log())
		count += entry.rfind("aniq", 0) == 0;
	return count;
}

Engine::Engine(bool scripted)
	: app(new AppStandIn), window(new WindowStandIn)
{
	app->Run();
	window->Run();
	handler = new ZipMiArch(window, scripted ? &dialogs : nullptr);
	handler->SetApplication(BMessenger(app));
	window->SetHandler(handler);
	window->SetApp(app);
}

Engine::~Engine()
{
	MiArch::Retire(handler);
	// The reaper may already have ended, in which case find_thread gives a negative value and
	// there is nothing to wait for.
	thread_id reaper = find_thread("Retiring archive");
	if (reaper >= 0) {
		EXPECT_EQ(wait_for_thread_etc(reaper, B_RELATIVE_TIMEOUT, 60'000'000, nullptr), B_OK);
	}
	EXPECT_EQ(kit::wait_for_loopers_idle(60'000'000), B_OK);
	// The window goes first because it posts to the application while handling an abort.
	window->Lock();
	window->Quit();
	app->Lock();
	app->Quit();
}

void Engine::Finish(thread_id operation)
{
	status_t result = wait_for_thread_etc(operation, B_RELATIVE_TIMEOUT, 60'000'000, nullptr);
	// B_BAD_THREAD_ID counts as success: a thread that ended before the wait began may no longer
	// have a valid id.
	EXPECT_TRUE(result == B_OK || result == B_BAD_THREAD_ID) << "operation did not end";
	EXPECT_EQ(kit::wait_for_loopers_idle(60'000'000), B_OK);
}
