// Passwords: unzip's and zip's questions answered on their terminal, the passwords kept while
// the archive stays open, and what was skipped for want of one.

#include <algorithm>

#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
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

void ZipMiArch::BeginReadingLocked()
{
	// An archive with encrypted entries is read with a terminal on which unzip asks for
	// their passwords.
	fUseTerminal = !fLockedNames.empty();
	std::lock_guard lock(fPasswordMutex);
	fPasswordCancelled = false;
	fSkipped.clear();
	fRetry.clear();
}

void ZipMiArch::EndReadingLocked()
{
	{
		std::lock_guard lock(fPasswordMutex);
		if (fFreshGiven) {
			fPasswords.push_back(std::move(fFresh));
			fFreshGiven = false;
		}
	}
	fUseTerminal = false;
}

void ZipMiArch::BeginPasswordRun()
{
	std::lock_guard lock(fPasswordMutex);
	fAskedEntry.clear();
	fTried = 0;
	fLastKept = -1;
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
		// asked again or skipped), so it is kept.
		if (fFreshGiven) {
			fPasswords.push_back(std::move(fFresh));
			fLastKept = long(fPasswords.size()) - 1;
			fFreshGiven = false;
		}
		fAskedEntry = entry;
		fTried = 0;
	} else if (fFreshGiven) {
		fFresh.Wipe();
		fFreshGiven = false;
	}
	// The passwords that opened other entries first, but not the one unzip just tried.
	while (fTried < fPasswords.size() && first && long(fTried) == fLastKept)
		fTried++;
	if (fTried < fPasswords.size()) {
		fLastKept = long(fTried);
		answer(fPasswords[fTried++]);
		return true;
	}
	if (fPasswordCancelled) {
		// An empty answer: unzip skips this entry and every encrypted one after it.
		answer(SecretBuffer());
		return true;
	}
	PasswordQuestion question;
	question.purpose = PasswordQuestion::kReading;
	question.archive = FileName(archiveString);
	question.entry = VisibleName(fAskedEntry);
	if (again)
		question.verdict = kIncorrectVerdict;
	lock.unlock();
	PostToApp(kMsgStopAnimation);
	SecretBuffer typed;
	bool given = Dialogs()->AskPassword(question, &typed);
	PostToApp(kMsgPlayAnimation);
	lock.lock();
	if (!given || typed.IsEmpty()) {
		fPasswordCancelled = true;
		answer(SecretBuffer());
		return true;
	}
	fFresh = std::move(typed);
	fFreshGiven = true;
	answer(fFresh);
	return true;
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

void ZipMiArch::NoteSkipped(const std::string& line)
{
	// "   skipping: NAME                   REASON", the name padded to a column.
	static const std::string kSkipping = "   skipping: ";
	if (line.rfind(kSkipping, 0) != 0)
		return;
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
			return;
		}
		std::string why;
		if (reason.wrongPassword || said.rfind("unable", 0) == 0)
			why = "no password was given for them";
		else if (std::binary_search(fAesNames.begin(), fAesNames.end(), name))
			why = "they are encrypted with AES, which unzip cannot read";
		else if (said.rfind("need", 0) == 0)
			why = "they need a newer unzip than this one (unzip says \"" + said + "\")";
		else
			why = "unzip cannot read their compression method (unzip says \"" + said + "\")";
		fSkipped.push_back({name, why});
		return;
	}
}
