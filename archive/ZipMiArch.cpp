#include "archive/ZipMiArch.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "archive/EntryNames.h"
#include "archive/ZipPrograms.h"
#include "kit/app/Application.h"
#include "kit/kernel/KillableWait.h"
#include "kit/kernel/OS.h"
#include "runner/HiloHandler.h"
#include "runner/MessageCodes.h"

ZipMiArch::ZipMiArch(BHandler* target, ArchiveDialogs* dialogs)
	: target(target), fDialogs(dialogs)
{
}

ZipMiArch::~ZipMiArch()
{
	// Retire() brings us here only once no thread can reach the handler; a direct delete
	// must not free what a reader still uses.
	WaitForThreads();
	pendingList.LimpiaLista();
	fPendingAdds.clear();
	entryNames.LimpiaLista();
}

void ZipMiArch::SetFilePath(const char* path)
{
	archivePath.SetTo(path);
}

void ZipMiArch::SetDirectorio(const char* path)
{
	destDir.SetTo(path);
	BPath real(path, nullptr, true);
	destPath = real.Path() ? real.Path() : (path ? path : "");
}

int32 ZipMiArch::createMiArch(BString name)
{
	archiveString = name.String();
	return 1;
}

int32 ZipMiArch::setOptions(bool first, bool lowercase, bool third)
{
	firstOption = first;
	lowercaseFlag = lowercase;
	thirdOption = third;
	return 2;
}

void ZipMiArch::AddItemLista(const BString* name)
{
	pendingList.Inserta(name);
	NotePendingClash(name->String());
}

void ZipMiArch::NotePendingClash(const char* name)
{
	if (!fNameClashes.empty() && fNameClashes.count(name) > 0)
		fClashesPending[name]++;
}

void ZipMiArch::RefuseNameClashes(bool deleting)
{
	std::vector<std::string> refused;
	for (const auto& [name, rows] : fNameClashes) {
		BString pending(name.c_str());
		if (!pendingList.HasItem(&pending))
			continue;
		auto given = fClashesPending.find(name);
		if (given != fClashesPending.end() && given->second >= rows)
			continue;
		// A folder chosen whole takes every entry below it, all of those rows among them.
		bool inFolder = false;
		for (size_t slash = name.find('/'); slash != std::string::npos && !inFolder;
				slash = name.find('/', slash + 1)) {
			BString folder(name.substr(0, slash + 1).c_str());
			inFolder = folder.Length() < int32(name.size()) && pendingList.HasItem(&folder);
		}
		if (inFolder)
			continue;
		pendingList.Borra(&pending);
		refused.push_back(name);
	}
	fClashesPending.clear();
	if (refused.empty())
		return;
	std::sort(refused.begin(), refused.end());
	std::string text = deleting
		? "These entries were not deleted: each shows the name of another entry, and as what "
		  "is stored for them could not be read, no name given to zip tells them apart."
		: "These entries were not extracted: each shows the name of another entry, and as what "
		  "is stored for them could not be read, no name given to unzip tells them apart. "
		  "Extracting the whole archive writes them all.";
	constexpr size_t kShown = 10;
	for (size_t i = 0; i < refused.size() && i < kShown; i++)
		text += "\n" + VisibleName(refused[i]);
	if (refused.size() > kShown)
		text += "\n... and " + std::to_string(refused.size() - kShown) + " more";
	Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
}

void ZipMiArch::AddItemLista(BList* names)
{
	if (names == nullptr)
		return;
	while (!names->IsEmpty()) {
		BString* name = static_cast<BString*>(names->RemoveItem(int32(0)));
		pendingList.Inserta(name);
		NotePendingClash(name->String());
		delete name;
	}
}

void ZipMiArch::AddItemsFrom(const std::string& folder, const std::vector<std::string>& names)
{
	std::string base = folder;
	while (base.size() > 1 && base.back() == '/')
		base.pop_back();
	for (const std::string& name : names) {
		if (name.empty())
			continue;
		if (base.empty())
			fPendingAdds[""].insert(name);
		else if (storeFullPathsFlag)
			fPendingAdds[""].insert(base == "/" ? "/" + name : base + "/" + name);
		else
			fPendingAdds[base].insert(name);
	}
}

void ZipMiArch::LimpiaLista(BList* list)
{
	if (list == nullptr)
		return;
	list->MakeEmpty();
	*list = BList();
}

int32 ZipMiArch::LimpiaLista(BList* list, int32 count)
{
	if (list == nullptr)
		return 0;
	if (count > list->CountItems())
		count = list->CountItems();
	if (count > 0)
		list->RemoveItems(0, count);
	return list->CountItems();
}

// #pragma mark - Threads

thread_id ZipMiArch::Start(thread_func entry, const char* name)
{
	if (!fApplication.IsValid() && be_app != nullptr)
		fApplication = BMessenger(be_app);
	if (target != nullptr)
		fTarget = BMessenger(target);
	fStepsDone = 0;
	fFailed = false;
	thread_id thread = spawn_thread(entry, name, B_NORMAL_PRIORITY, this);
	opThread = thread;
	if (thread >= 0) {
		{
			std::lock_guard lock(fThreadsMutex);
			fOperationThreads.push_back(thread);
		}
		resume_thread(thread);
	}
	return thread;
}

thread_id ZipMiArch::GoOpen() { return Start(LanzaOpenMiArch, "Opening file Thread"); }
thread_id ZipMiArch::GoAddFile() { return Start(LanzaAgnadeFile, "Adding file Thread"); }
thread_id ZipMiArch::GoExtractTo() { return Start(LanzaExtractTo, "Extracting file Thread"); }
thread_id ZipMiArch::GoUnarchFile() { return Start(LanzaUnarchFile, "UnArching file Thread"); }
thread_id ZipMiArch::GoDeleteFile() { return Start(LanzaDeleteFile, "Deleting file Thread"); }
thread_id ZipMiArch::GoTestArchive() { return Start(LanzaTestArchive, "Testing file Thread"); }

thread_id ZipMiArch::GoOpenEntry(const std::string& name, const std::string& folder, int32 cookie)
{
	fEntryRequest = {name, folder, cookie};
	return Start(LanzaOpenEntry, "Opening entry Thread");
}

thread_id ZipMiArch::GoUpdateEntry(const std::string& name, const std::string& source)
{
	fEntryRequest = {name, source, 0};
	return Start(LanzaUpdateEntry, "Updating entry Thread");
}

thread_id ZipMiArch::GoExtractInto(const std::vector<std::string>& names, const std::string& folder,
	int32 cookie)
{
	fEntryRequest = {"", folder, cookie};
	fDragNames = names;
	return Start(LanzaExtractInto, "Extracting dragged Thread");
}

status_t ZipMiArch::LanzaOpenMiArch(void* handler)
{
	return static_cast<MiArch*>(handler)->openMiArch();
}

status_t ZipMiArch::LanzaAgnadeFile(void* handler)
{
	return static_cast<MiArch*>(handler)->addFile();
}

status_t ZipMiArch::LanzaExtractTo(void* handler)
{
	return static_cast<MiArch*>(handler)->extractTo();
}

status_t ZipMiArch::LanzaUnarchFile(void* handler)
{
	return static_cast<MiArch*>(handler)->unarchFile();
}

status_t ZipMiArch::LanzaDeleteFile(void* handler)
{
	return static_cast<MiArch*>(handler)->deleteFile();
}

status_t ZipMiArch::LanzaTestArchive(void* handler)
{
	return static_cast<ZipMiArch*>(handler)->testArchive();
}

status_t ZipMiArch::LanzaOpenEntry(void* handler)
{
	return static_cast<ZipMiArch*>(handler)->openEntry();
}

status_t ZipMiArch::LanzaUpdateEntry(void* handler)
{
	return static_cast<ZipMiArch*>(handler)->updateEntry();
}

status_t ZipMiArch::LanzaExtractInto(void* handler)
{
	return static_cast<ZipMiArch*>(handler)->extractInto();
}

bool ZipMiArch::HasThreads() const
{
	thread_id self = find_thread(nullptr);
	std::lock_guard lock(fThreadsMutex);
	for (thread_id thread : fOperationThreads) {
		thread_info info;
		if (thread != self && get_thread_info(thread, &info) == B_OK)
			return true;
	}
	return runner != nullptr;
}

void ZipMiArch::WaitForThreads()
{
	thread_id self = find_thread(nullptr);
	std::vector<thread_id> threads;
	{
		std::lock_guard lock(fThreadsMutex);
		threads.swap(fOperationThreads);
	}
	for (thread_id thread : threads)
		if (thread != self)
			wait_for_thread(thread, nullptr);
	ReapOrphanRunner();
	RemoveZipTemporaries();
}

void ZipMiArch::ReapOrphanRunner()
{
	HiloHandler* orphan = runner;
	if (orphan == nullptr)
		return;
	// An ended operation may have started a child after the kill reached it.
	thread_id child = orphan->getZipHilo();
	if (fEnding)
		EndChild(child);
	// Its child was ended with the operation thread; its readers end at the end of their
	// streams, and Delete waits for them. Cut short, the disposal would leave readers
	// reaching the handler with nobody to wait for them.
	kit::DeferKills defer;
	orphan->Delete();
	runner = nullptr;
	// The ended operation thread no longer waits for its child: reap it here.
	if (fEnding)
		wait_for_thread(child, nullptr);
}

ZipMiArch::RunOutcome ZipMiArch::Run(const std::string& program, const Arguments& args,
	uint32 outCode, uint32 errCode, const std::string& folder, int folderFd)
{
	ReapOrphanRunner();
	{
		std::lock_guard lock(fCommandsMutex);
		Arguments line{program};
		line.insert(line.end(), args.begin(), args.end());
		fCommands.push_back(std::move(line));
	}
	fRunExplained = false;
	fRunAborted = false;
	fPrompt.clear();
	fPromptSoFar.clear();
	fErrorLines.Clear();
	HiloHandler* run = new HiloHandler(int(args.size()), this, long(outCode), long(errCode));
	runner = run;
	run->PonEjecutable(program.c_str());
	// The engine answers no question of zip or unzip: each takes its default at once. Only
	// a password is answered, on the child's own terminal.
	run->EndInputAtStart(true);
	if (fUseTerminal) {
		BeginPasswordRun();
		run->UseTerminal(true, long(kMsgTerminalText));
	}
	if (!folder.empty())
		run->SetWorkingDirectory(folder.c_str());
	run->SetWorkingFolder(folderFd);
	for (const std::string& argument : args)
		run->AddArgumento(argument.c_str());
	RunOutcome outcome;
	thread_id child = run->Ejecuta();
	childThread = child;
	outcome.started = child >= 0;
	if (child >= 0)
		wait_for_thread(child, &outcome.status);
	// A kill up to here leaves the runner to ReapOrphanRunner; from here on the run is over.
	{
		kit::DeferKills defer;
		run->Delete();
	}
	runner = nullptr;
	if (fUseTerminal)
		SettleTypedPassword();
	// An aborted run ends its operation: the window ends this thread as well, and none of the
	// operation's remaining steps may run meanwhile.
	if (fRunAborted)
		kill_thread(find_thread(nullptr));
	// Killed while the child ended (the window ends the child first): no further step runs.
	check_thread_killed();
	// A question left without a newline when the stream ended was asked last.
	if (!fPromptSoFar.empty())
		fPrompt = fPromptSoFar;
	if (!fPrompt.empty()) {
		std::string name = program.substr(program.rfind('/') + 1);
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, "The program \"" + name + "\" asked \""
			+ fPrompt + "\" and, as nothing here answers it, went on as it does without an "
			"answer.");
		fRunExplained = true;
	}
	return outcome;
}

void ZipMiArch::RunAll(const std::string& program, const char* name,
	const std::vector<Command>& commands, uint32 outCode, uint32 errCode)
{
	int threshold = fZipRun ? 1 : 2;
	bool reported = false;
	for (const Command& command : commands) {
		RunOutcome outcome = Run(program, command.args, outCode, errCode, command.folder);
		if (!reported && (!outcome.started || (outcome.status >= threshold && !fRunExplained))) {
			reported = true;
			ReportFailure(name, outcome, outcome.status);
		}
	}
}

void ZipMiArch::TellOutcome(int32 operation, int64 entries, bool stopped)
{
	BMessage done(kMsgOperationDone);
	done.AddInt32(kOperationField, operation);
	done.AddInt32(kOutcomeField, stopped ? kOutcomeStopped : fFailed ? kOutcomeFailed
		: kOutcomeDone);
	done.AddInt64(kEntriesField, entries);
	if (operation == kOperationExtract)
		done.AddString(kFolderField, destPath.c_str());
	SendToTarget(&done);
}

void ZipMiArch::FinishChange()
{
	PostToApp(kMsgCloseProgress);
	BMessage changed(kMsgArchiveChanged);
	SendToTarget(&changed);
	openMiArch();
}

std::vector<Arguments> ZipMiArch::CommandsRun() const
{
	std::lock_guard lock(fCommandsMutex);
	return fCommands;
}

// #pragma mark - Talking to the application, the window and the user

ArchiveDialogs* ZipMiArch::Dialogs() const
{
	return fDialogs ? fDialogs : DefaultArchiveDialogs();
}

void ZipMiArch::PostToApp(BMessage* message)
{
	fApplication.SendMessage(message);
}

void ZipMiArch::PostToApp(uint32 command)
{
	BMessage message(command);
	PostToApp(&message);
}

void ZipMiArch::SendToTarget(BMessage* message)
{
	// A window that has dropped this handler knows what still comes from it. Replies go to
	// the window's address, taken when the handler was made: the window may be gone by now.
	message->AddInt32(kSenderField, Token());
	fTarget.SendMessage(message, fTarget);
}

void ZipMiArch::BeginProgress(int32 count, uint32 type, int32 operation)
{
	BMessage message(kMsgNewProgress);
	message.AddInt32(kNumFilesField, count);
	message.AddInt32(kTypeField, int32(type));
	message.AddInt32(kOperationField, operation);
	if (fApplication.SendMessage(&message) != B_OK || !WaitForProgressWindow())
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, "The progress window did not open; "
			"the operation goes on without it.");
}

bool ZipMiArch::WaitForProgressWindow()
{
	bigtime_t until = system_time() + fProgressWait;
	for (int32 tries = 0; find_thread("w>ExtDlg") < 0; tries++) {
		if (system_time() >= until)
			return false;
		snooze(tries < 1000 ? 100 : 5000);
	}
	return true;
}

void ZipMiArch::Abort(ArchiveDialogs::AlertKind kind, const char* text, bool opening)
{
	// Seen is explained, even while the alert stays off until QuitaAlarma.
	fRunExplained = true;
	fFailed = true;
	bool expected = false;
	if (!alertShown.compare_exchange_strong(expected, true))
		return;
	Dialogs()->Alert(kind, text);
	// The runner knew its child before its readers started; childThread is set only once
	// the start has returned, which the first error byte need not wait for.
	HiloHandler* current = runner;
	BMessage abort(kMsgAbortOperation);
	abort.AddInt32(kThreadIdField, opThread);
	abort.AddInt32(kThreadIdField, current ? current->getZipHilo() : childThread.load());
	fRunAborted = true;
	if (opening)
		abort.AddBool(kOpenField, true);
	SendToTarget(&abort);
}

void ZipMiArch::ReportFailure(const char* program, const RunOutcome& outcome,
	int32 firstFailure)
{
	fFailed = true;
	std::string text;
	if (!outcome.started) {
		text = std::string("The program \"") + program + "\" could not be started.";
	} else {
		char head[160];
		snprintf(head, sizeof head, "The program \"%s\" failed (exit status %d).", program,
			int(firstFailure));
		text = head;
		std::string lines = fErrorLines.Text();
		if (!lines.empty())
			text += "\n\n" + lines;
	}
	Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
}

bool ZipMiArch::ProgramMissing(const std::string& path, const char* name, const char* variable)
{
	if (!path.empty())
		return false;
	fFailed = true;
	std::string text = ZipPrograms::MissingText(name, variable);
	Dialogs()->Alert(ArchiveDialogs::kStopAlert, text);
	return true;
}

std::string ZipMiArch::DestinationPath() const
{
	return destPath;
}

// #pragma mark - Lines of the child programs

void ZipMiArch::NotePrompt(const std::string& text)
{
	// zip's delete lines name entries, and a name may end as a question does.
	if (fDeleting)
		return;
	// unzip's disk-full question is the one the engine acts on, unless an alert is pending.
	if (!fRunFolder.empty() && IsDiskFullText(text, fRunFolder) && !alertShown)
		return;
	bool complete = !text.empty() && text.back() == '\n';
	std::string prompt;
	if (IsUnansweredPrompt(text)) {
		prompt = text.substr(0, ErrorLines::kMaxLine);
		while (!prompt.empty() && (prompt.back() == '\n' || prompt.back() == ' '))
			prompt.pop_back();
	}
	if (complete) {
		if (!prompt.empty())
			fPrompt = prompt;
		fPromptSoFar.clear();
	} else {
		fPromptSoFar = prompt;
	}
}

void ZipMiArch::MessageReceived(BMessage* message)
{
	const char* text = nullptr;
	if (message->FindString(kLineField, &text) != B_OK || text == nullptr)
		return;
	// A listing has a line for every entry: its lines skip the copy the other texts get.
	if (message->what == kMsgListOutput) {
		HandleListLine(text);
		return;
	}
	std::string line(text);
	if ((message->what == kMsgAddError || message->what == kMsgExtractError
			|| message->what == kMsgTestError || message->what == kMsgTerminalText)
			&& HandlePasswordPrompt(line))
		return;
	if (message->what == kMsgListError || message->what == kMsgAddError
		|| message->what == kMsgExtractError || message->what == kMsgNotesError
		|| message->what == kMsgTestError)
		NotePrompt(line);
	switch (message->what) {
		case kMsgNotesOutput:
			fNotes += line;
			break;
		case kMsgLocksOutput:
			HandleLocksLine(line);
			break;
		case kMsgLocksError:
			fErrorLines.AddErrorSoFar(line);
			break;
		case kMsgNotesError:
		case kMsgVersionError:
			fErrorLines.AddErrorSoFar(line);
			break;
		case kMsgVersionOutput:
			fVersionText += line;
			break;
		case kMsgListError:
			fErrorLines.AddErrorSoFar(line);
			if (IsNotZipText(line)) {
				Abort(ArchiveDialogs::kStopAlert,
					"End-of-central-directory signature not found.  Either this file is not "
					"a zipfile, or it constitutes one disk of a multi-part archive.  In the "
					"latter case the central directory and zipfile comment will be found on "
					"the last disk(s) of this archive.", true);
			}
			break;
		case kMsgAddOutput:
			HandleAddLine(line);
			break;
		case kMsgAddError:
			HandleAddError(line);
			break;
		case kMsgExtractOutput:
			HandleExtractLine(line);
			break;
		case kMsgExtractError:
			HandleExtractError(line);
			break;
		case kMsgTestOutput:
			HandleTestLine(line);
			break;
		case kMsgOpenOutput:
			// Only what went wrong: an entry opened moves no progress window.
			if (line.find("error") != std::string::npos || line.find("caution") != std::string::npos
				|| line.find("warning") != std::string::npos)
				fErrorLines.Add(line);
			break;
		case kMsgTestError:
			fErrorLines.AddErrorSoFar(line);
			break;
		default:
			break;
	}
}
