// Testing the archive: unzip -t reads every entry and writes nothing.

#include <algorithm>

#include "archive/EntryNames.h"
#include "archive/ProgressText.h"
#include "archive/SafeNames.h"
#include "archive/ZipMiArch.h"
#include "runner/MessageCodes.h"

int32 ZipMiArch::testArchive()
{
	const ZipPrograms& programs = Programs();
	if (ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP"))
		return 0;
	BeginProgress(entryNames.CountItems(), kProgressTypeExtracting, kOperationTest);
	fTestReport = std::make_unique<TestReport>([this](std::string_view name) {
		return entryNames.HasItem(name);
	});
	fZipRun = false;
	fRunFolder.clear();
	// Encrypted entries are tested with their passwords, asked for as an extraction does.
	BeginReadingLocked();
	RunOutcome outcome = Run(programs.unzip, TestCommand(archiveString), kMsgTestOutput,
		kMsgTestError);
	EndReadingLocked();
	fTestReport->Finish();
	TestAfterCancel();
	PostToApp(kMsgCloseProgress);

	BMessage result(kMsgTestResult);
	result.AddInt32("entries", fTestReport->Entries());
	result.AddInt32("sound", fTestReport->Sound());
	const std::vector<TestReport::Failure>& failures = fTestReport->Failures();
	for (size_t i = 0; i < failures.size() && int32(i) < kMaxTestFailures; i++) {
		result.AddString("name", VisibleName(failures[i].name).c_str());
		result.AddString("words", failures[i].words.c_str());
	}
	result.AddInt32("more", std::max<int32>(0, int32(failures.size()) - kMaxTestFailures));
	std::string archiveWords = fTestReport->ArchiveWords();
	if (!outcome.started) {
		archiveWords = "The program \"unzip\" could not be started.";
	} else if (archiveWords.empty() && failures.empty() && outcome.status >= 2) {
		// Nothing unzip printed explains it: its last error lines, or its status.
		archiveWords = fErrorLines.Text();
		if (archiveWords.empty())
			archiveWords = "unzip ended with exit status " + std::to_string(outcome.status) + ".";
	}
	result.AddString("archive", archiveWords.c_str());
	result.AddInt32("status", outcome.status);
	SendToTarget(&result);
	fTestReport.reset();
	return 1;
}

void ZipMiArch::HandleTestLine(const std::string& line)
{
	if (fTestReport == nullptr)
		return;
	// Rubbish of a wrong password that passed the one-byte check: the password typed last is
	// not kept. (Told here, on the output, it may come after unzip's next question.)
	if (fUseTerminal && (line.find("bad CRC ") != std::string::npos
			|| line.find("invalid compressed data") != std::string::npos)) {
		std::lock_guard lock(fPasswordMutex);
		fAnswerSpoiled = true;
	}
	if (std::optional<std::string> name = fTestReport->AddLine(line)) {
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, ShortenedProgressName(VisibleName(*name)).c_str());
		PostToApp(&step);
	}
}

void ZipMiArch::TestAfterCancel()
{
	std::string at = TakeCancelledAt();
	if (at.empty())
		return;
	// Cancelled at a password, unzip ended there: the entries after it in the archive's
	// order were not tested. The plain ones are, now; the encrypted ones are told.
	const char* kNoPassword = "not tested: no password was given";
	fTestReport->AddUntested(VisibleName(at), kNoPassword);
	std::vector<std::string> rows = RowsInArchiveOrder();
	auto stopped = std::find(rows.begin(), rows.end(), at);
	std::vector<std::string> plain;
	for (auto it = stopped == rows.end() ? rows.end() : stopped + 1; it != rows.end(); ++it) {
		if (std::binary_search(fLockedNames.begin(), fLockedNames.end(), *it))
			fTestReport->AddUntested(VisibleName(*it), kNoPassword);
		else
			plain.push_back(UnzipEntryPattern(UnzipName(*it)));
	}
	for (const std::vector<std::string>& run : SplitIntoRuns(plain, Budget())) {
		Arguments command = TestCommand(archiveString);
		command.insert(command.end(), run.begin(), run.end());
		Run(Programs().unzip, command, kMsgTestOutput, kMsgTestError);
		fTestReport->Finish();
	}
}
