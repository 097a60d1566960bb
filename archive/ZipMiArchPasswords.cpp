// Passwords: unzip's and zip's questions answered on their terminal, the passwords kept while
// the archive stays open, and what was skipped for want of one.

#include <algorithm>
#include <sys/stat.h>
#include <unordered_map>

#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
#include "kit/storage/HeldFolder.h"
#include "runner/HiloHandler.h"
#include "runner/MessageCodes.h"

namespace {

// unzip asks for each encrypted entry its current password does not open, then twice more:
//   [a.zip] dir/x.txt password: 
//   password incorrect--reenter: 
// zip asks for the password it encrypts with, then again to check it:
//   Enter password: 
//   Verify password: 
// Each question ends with a blank and no newline; the newline comes once it was answered.
const std::string kUnzipAsks = " password: ";
const std::string kUnzipAsksAgain = "password incorrect--reenter: ";
const std::string kZipAsks = "Enter password: ";
const std::string kZipVerifies = "Verify password: ";
// What the question window says when the password did not open the entry.
const char* const kIncorrectVerdict = "password incorrect";
// How unzip's words on a copy that failed its check begin.
const std::string kBadCrcWords = "bad CRC ";
// Why an encrypted entry was not extracted after Cancel.
const char* const kNoPasswordReason = "no password was given for them";

bool EndsWith(const std::string& text, const std::string& end)
{
	return text.size() >= end.size()
		&& text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string FileName(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

}

size_t ZipMiArch::KeptPasswords()
{
	std::lock_guard lock(fPasswordMutex);
	return fPasswords.size();
}

void ZipMiArch::BeginPasswordExtraction()
{
	std::lock_guard lock(fPasswordMutex);
	fPasswordCancelled = false;
	fSkipped.clear();
	fRetry.clear();
	fOfferedTo.clear();
	fAskUserFor.clear();
	fVerdictFor.clear();
	fLastRubbish.clear();
}

void ZipMiArch::BeginReadingLocked()
{
	// An archive with encrypted entries is read with a terminal on which unzip asks for
	// their passwords.
	fUseTerminal = !fLockedNames.empty();
	BeginPasswordExtraction();
}

void ZipMiArch::EndReadingLocked()
{
	fUseTerminal = false;
}

void ZipMiArch::BeginPasswordRun()
{
	std::lock_guard lock(fPasswordMutex);
	fAskedEntry.clear();
	fLastKept = -1;
	fLastTyped = false;
	fAnswerSpoiled = false;
	fCancelledAt.clear();
	// The clock file times are taken from: what the run writes is never older.
	clock_gettime(CLOCK_REALTIME_COARSE, &fRunStarted);
}

void ZipMiArch::SettleTypedPassword()
{
	std::lock_guard lock(fPasswordMutex);
	if (!fFreshGiven)
		return;
	if (fAnswerSpoiled)
		fFresh.Wipe();
	else
		fPasswords.push_back(std::move(fFresh));
	fFreshGiven = false;
}

void ZipMiArch::EndRunAt(HiloHandler* current)
{
	// Called with fPasswordMutex held, on the reader that saw the question.
	fPasswordCancelled = true;
	fCancelledAt = fAskedEntry;
	fRunExplained = true;
	kill_thread(current->getZipHilo());
	current->EndTerminal();
}

bool ZipMiArch::HandlePasswordPrompt(const std::string& text)
{
	HiloHandler* current = runner;
	if (current == nullptr || !current->HasTerminal() || text.empty())
		return false;
	bool complete = text.back() == '\n';
	std::string body = complete ? text.substr(0, text.size() - 1) : text;
	bool zipAsks = body == kZipAsks || body == kZipVerifies;
	bool again = body == kUnzipAsksAgain;
	bool first = !zipAsks && !again && body.size() > kUnzipAsks.size() + 3 && body[0] == '['
		&& EndsWith(body, kUnzipAsks);
	if (!zipAsks && !again && !first)
		return false;
	// The line of a question already answered.
	if (complete)
		return true;
	// An answer that cannot be given ends the child, as an ended input would.
	auto answer = [current](const SecretBuffer& secret) {
		if (current->Answer(secret) != B_OK)
			current->EndTerminal();
	};
	if (zipAsks) {
		if (fEncryptPassword.IsEmpty())
			current->EndTerminal();
		else
			answer(fEncryptPassword);
		return true;
	}
	std::string entry;
	if (first) {
		// "[ARCHIVE] NAME password: ": the archive's path may hold "] " too, so the name is
		// the locked one the line ends with, when there is one.
		std::string middle = body.substr(0, body.size() - kUnzipAsks.size());
		for (const std::string& name : fLockedNames) {
			if (EndsWith(middle, "] " + name) && name.size() > entry.size())
				entry = name;
		}
		if (entry.empty())
			entry = middle.substr(std::min(middle.find("] ") + 2, middle.size()));
	}
	std::unique_lock lock(fPasswordMutex);
	if (first) {
		// A new entry: the answer for the one before opened it (a wrong one would have been
		// asked again or skipped), so it is kept, unless unzip found it damaged since.
		if (fFreshGiven) {
			if (fAnswerSpoiled) {
				fFresh.Wipe();
			} else {
				fPasswords.push_back(std::move(fFresh));
				fLastKept = long(fPasswords.size()) - 1;
			}
			fFreshGiven = false;
		}
		fAskedEntry = entry;
		// unzip tried the password it has on this entry before it asked.
		if (fLastKept >= 0)
			fOfferedTo[entry].insert(size_t(fLastKept));
	} else if (fFreshGiven) {
		fFresh.Wipe();
		fFreshGiven = false;
	}
	bool typedWrong = again && fLastTyped;
	fAnswerSpoiled = false;
	fLastTyped = false;
	if (fPasswordCancelled) {
		EndRunAt(current);
		return true;
	}
	// Each kept password once to each entry, unless one of them made rubbish of it.
	if (fAskUserFor.count(fAskedEntry) == 0) {
		std::set<size_t>& offered = fOfferedTo[fAskedEntry];
		const std::set<size_t>& notFor = fNotFor[fAskedEntry];
		for (size_t i = 0; i < fPasswords.size(); i++) {
			if (offered.count(i) != 0 || notFor.count(i) != 0)
				continue;
			offered.insert(i);
			fLastKept = long(i);
			answer(fPasswords[i]);
			return true;
		}
	}
	fLastKept = -1;
	PasswordQuestion question;
	question.purpose = PasswordQuestion::kReading;
	question.archive = FileName(archiveString);
	question.entry = VisibleName(fAskedEntry);
	auto verdict = fVerdictFor.find(fAskedEntry);
	if (verdict != fVerdictFor.end()) {
		question.verdict = verdict->second;
		fVerdictFor.erase(verdict);
	} else if (typedWrong) {
		question.verdict = kIncorrectVerdict;
	}
	lock.unlock();
	PostToApp(kMsgStopAnimation);
	SecretBuffer typed;
	bool given = Dialogs()->AskPassword(question, &typed);
	PostToApp(kMsgPlayAnimation);
	lock.lock();
	if (!given || typed.IsEmpty()) {
		EndRunAt(current);
		return true;
	}
	fFresh = std::move(typed);
	fFreshGiven = true;
	fLastTyped = true;
	answer(fFresh);
	return true;
}

bool ZipMiArch::RubbishOfWrongPassword(const std::string& written, const std::string& words,
	long kept)
{
	if (!fUseTerminal)
		return false;
	// The encrypted entry unzip wrote there.
	std::string entry;
	for (const std::string& name : fLockedNames) {
		std::vector<std::string> paths = UnzipDiskPaths(UnzipName(name), fRunOptions.junkPaths,
			fRunOptions.lowercase);
		if (!paths.empty() && paths.front() == written) {
			entry = name;
			break;
		}
	}
	if (entry.empty())
		return false;
	std::lock_guard lock(fPasswordMutex);
	// A bad CRC names the checksum of what was decrypted, which the same password always
	// gives: the same one again is the entry's own damage, kept as any damaged copy is.
	bool crc = words.rfind(kBadCrcWords, 0) == 0;
	auto last = fLastRubbish.find(entry);
	if (crc && last != fLastRubbish.end() && last->second == words)
		return false;
	fLastRubbish[entry] = words;
	if (kept >= 0)
		fNotFor[entry].insert(size_t(kept));
	RemoveRubbish(written);
	fAskUserFor.insert(entry);
	fRunExplained = true;
	if (fPasswordCancelled) {
		fSkipped.push_back({UnzipName(entry), kNoPasswordReason});
	} else {
		fRetry.push_back(UnzipName(entry));
		fVerdictFor[entry] = words;
	}
	return true;
}

void ZipMiArch::RemoveRubbish(const std::string& written)
{
	HeldFolder folder;
	struct stat st;
	if (folder.SetTo(fRunFolder.c_str()) != B_OK || folder.Look(written, &st) != B_OK
			|| !S_ISREG(st.st_mode))
		return;
	// Changed before the run began: not the copy it wrote.
	if (st.st_ctim.tv_sec < fRunStarted.tv_sec || (st.st_ctim.tv_sec == fRunStarted.tv_sec
			&& st.st_ctim.tv_nsec < fRunStarted.tv_nsec))
		return;
	folder.UnlinkIfSame(written, st);
}

std::string ZipMiArch::TakeCancelledAt()
{
	std::lock_guard lock(fPasswordMutex);
	std::string at;
	at.swap(fCancelledAt);
	return at;
}

std::vector<std::string> ZipMiArch::RowsInArchiveOrder() const
{
	std::vector<std::pair<uint32, std::string>> byPlace;
	if (fArchivePlaces.size() != size_t(entryNames.CountItems()))
		return {};
	size_t k = 0;
	entryNames.ForEach([&](std::string_view name, uint64) {
		byPlace.emplace_back(fArchivePlaces[k++], std::string(name));
	});
	std::sort(byPlace.begin(), byPlace.end());
	std::vector<std::string> rows;
	rows.reserve(byPlace.size());
	for (auto& [place, name] : byPlace)
		rows.push_back(std::move(name));
	return rows;
}

void ZipMiArch::GoOnAfterCancel(const std::vector<std::string>& names)
{
	std::string at = TakeCancelledAt();
	if (at.empty())
		return;
	// unzip goes through the entries in the archive's order: those before the one it asked
	// for are done.
	std::string stopped = UnzipName(at);
	std::unordered_map<std::string, size_t> order;
	std::vector<std::string> rows = RowsInArchiveOrder();
	for (size_t i = 0; i < rows.size(); i++)
		order.emplace(UnzipName(rows[i]), i);
	// Without the places every plain entry of the run is extracted again, which writes the
	// same files.
	auto found = order.find(stopped);
	size_t from = found == order.end() ? 0 : found->second;
	std::set<std::string> lockedNames;
	for (const std::string& name : fLockedNames)
		lockedNames.insert(UnzipName(name));
	std::set<std::string> leftOut(fLeftOut.begin(), fLeftOut.end());
	std::vector<std::string> plain;
	std::vector<Skipped> notExtracted = {{stopped, kNoPasswordReason}};
	for (const std::string& name : names) {
		auto it = order.find(name);
		if (name == stopped || leftOut.count(name) != 0
				|| (it != order.end() && it->second <= from))
			continue;
		if (lockedNames.count(name) != 0)
			notExtracted.push_back({name, kNoPasswordReason});
		else
			plain.push_back(name);
	}
	{
		std::lock_guard lock(fPasswordMutex);
		fSkipped.insert(fSkipped.end(), notExtracted.begin(), notExtracted.end());
	}
	if (!plain.empty())
		ExtractByNames(plain, {}, fRunOptions);
}

bool ZipMiArch::AskEncryptPassword()
{
	fEncryptPassword.Wipe();
	PasswordQuestion question;
	question.purpose = PasswordQuestion::kEncrypting;
	question.archive = FileName(archiveString);
	PostToApp(kMsgStopAnimation);
	bool given = Dialogs()->AskPassword(question, &fEncryptPassword);
	PostToApp(kMsgPlayAnimation);
	if (!given || fEncryptPassword.IsEmpty()) {
		fEncryptPassword.Wipe();
		return false;
	}
	return true;
}

bool ZipMiArch::NoteSkipped(const std::string& line)
{
	// "   skipping: NAME                   REASON", the name padded to a column.
	static const std::string kSkipping = "   skipping: ";
	if (line.rfind(kSkipping, 0) != 0)
		return false;
	std::string rest = line.substr(kSkipping.size());
	while (!rest.empty() && rest.back() == '\n')
		rest.pop_back();
	struct Reason {
		const char* tail;  // how unzip's reason begins
		bool wrongPassword;
	};
	static const Reason kReasons[] = {
		{"incorrect password", true},
		{"unable to get password", false},
		{"need PK compat. v", false},
		{"unsupported compression method ", false},
	};
	for (const Reason& reason : kReasons) {
		size_t at = rest.rfind(std::string("  ") + reason.tail);
		if (at == std::string::npos)
			continue;
		std::string name = rest.substr(0, at);
		while (!name.empty() && name.back() == ' ')
			name.pop_back();
		std::string said = rest.substr(at + 2);
		// Told in the alert after the extraction (or asked again): no failure alert besides.
		fRunExplained = true;
		std::lock_guard lock(fPasswordMutex);
		if (reason.wrongPassword && fFreshGiven) {
			fFresh.Wipe();
			fFreshGiven = false;
		}
		// Asked again in a run of its own, unless the user has given up.
		if (reason.wrongPassword && !fPasswordCancelled) {
			fRetry.push_back(name);
			return true;
		}
		std::string why;
		if (reason.wrongPassword || said.rfind("unable", 0) == 0)
			why = kNoPasswordReason;
		else if (std::binary_search(fAesNames.begin(), fAesNames.end(), name))
			why = "they are encrypted with AES, which unzip cannot read";
		else if (said.rfind("need", 0) == 0)
			why = "they need a newer unzip than this one (unzip says \"" + said + "\")";
		else
			why = "unzip cannot read their compression method (unzip says \"" + said + "\")";
		fSkipped.push_back({name, why});
		return true;
	}
	return true;
}
