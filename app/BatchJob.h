#pragma once
// The command line's batch modes: extracting archives or adding files without the main
// window, through the same engine, with the progress window and the questions (the
// application shows them) and the engine's alerts. Each archive is listed, then extracted
// or added to; one at a time, in the order given. Every failure is told on standard error as
// "veskzip: ARCHIVE: reason" as well as in its alert.
//
// A looper of its own, the engine's target; main() makes it before the application runs,
// reads its status after and quits it. Once the last archive is done it asks the application
// to quit.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/CommandLine.h"
#include "archive/ArchiveDialogs.h"
#include "kit/app/Looper.h"

class MiFilePanel;
class Preference;
class ZipMiArch;

class BatchJob final : public BLooper {
public:
	// dialogs: who asks and alerts (the program's own windows); the job tells each alert on
	// standard error too.
	BatchJob(const CommandLine& line, ArchiveDialogs* dialogs);
	~BatchJob() override;

	// Posts the first step to the job's thread, which it starts.
	void Start();
	void MessageReceived(BMessage* message) override;

	// 0 when everything was done, 1 when anything failed or was refused.
	int ExitStatus() const { return fFailures > 0 ? 1 : 0; }
	// Kit internals: where failures are told (standard error unless set), for tests.
	void SetReasonSink(std::function<void(const std::string&)> sink) { fSink = std::move(sink); }

private:
	// The engine's dialogs, telling each alert on standard error and counting them.
	class TellingDialogs final : public ArchiveDialogs {
	public:
		TellingDialogs(BatchJob* job, ArchiveDialogs* shown) : fJob(job), fShown(shown) {}
		int32 Ask(const std::string& question) override;
		void Alert(AlertKind kind, const std::string& text) override;
		int32 Alerts() const { return fAlerts; }

	private:
		BatchJob* fJob;
		ArchiveDialogs* fShown;
		std::atomic<int32> fAlerts{0};
	};

	enum Phase { kIdle, kListing, kChoosing, kOperating };

	void NextArchive();
	void ListingDone();
	void ChooseFolder();
	void Extract(const std::string& folder);
	void Add();
	void OperationDone(const BMessage& message);
	void Abandon(const BMessage& message);
	// Ends the current archive: retires its handler, counts a failure when asked.
	void EndArchive(bool failed);
	void Fail(const std::string& reason);
	void Tell(const std::string& archive, const std::string& reason);
	bool FromCurrent(const BMessage& message) const;
	std::string FolderOfArchive() const;

	CommandLine fLine;
	TellingDialogs fDialogs;
	std::unique_ptr<Preference> fSettings;
	std::unique_ptr<MiFilePanel> fPanel;
	std::function<void(const std::string&)> fSink;
	size_t fNext = 0;
	// The archive under way, as an absolute path, and its handler.
	std::string fArchive;
	ZipMiArch* fHandler = nullptr;
	Phase fPhase = kIdle;
	int32 fAlertsBefore = 0;
	std::mutex fTellMutex;
	std::string fTelling;  // the archive alerts name
	std::atomic<int32> fFailures{0};
};
