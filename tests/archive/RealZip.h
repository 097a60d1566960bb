#pragma once
// Helpers for tests that drive the real zip and unzip: archives made by zip, their entry
// names, and the trees they leave.

#include <optional>
#include <string>
#include <vector>

#include "tests/archive/harness/EngineHarness.h"
#include "tests/support/TestSupport.h"

using harness::Engine;
using harness::RunProgram;
using harness::ScriptedDialogs;

// Every file and folder below root, relative, folders with a trailing "/", sorted.
std::vector<std::string> TreeOf(const std::string& root);
// Makes archive from the files named (relative to folder), stored by zip under those names.
void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries = false);
// An archive of empty files of those names, stored, written here directly: zip takes
// seconds to read a hundred thousand files, and a list that long is what some tests need.
// The zip64 records are written when there are more entries than the plain ones can count.
void MakeArchiveOfEmptyFiles(const std::string& archive, const std::vector<std::string>& names);
// An entry of an archive written here directly: stored, and encrypted with zip's traditional
// encryption when it has a password, which may be empty (zip refuses to make one).
struct StoredEntry {
	std::string name;
	std::string content;
	std::optional<std::string> password;
};
// Writes the archive of those entries (zip64 records as above). The encryption headers come
// from a fixed seed: the same entries give the same bytes.
void MakeStoredArchive(const std::string& archive, const std::vector<StoredEntry>& entries);
// Whether the password gets past the one-byte check that unzip makes before it decrypts an
// entry of the traditional encryption (false for an entry that is not encrypted). One wrong
// password in 256 does, and unzip then decrypts the entry to rubbish.
bool PassesPasswordCheck(const std::string& archive, const std::string& entry,
	const std::string& password);
// The first of "n0", "n1", ... other than right and those passed over that passes the
// entry's check.
std::string WrongPasswordThatPasses(const std::string& archive, const std::string& entry,
	const std::string& right, const std::vector<std::string>& passedOver = {});
// Changes one byte of the entry's stored data (offset bytes into it) as a bad disk would.
void FlipDataByte(const std::string& archive, const std::string& entry, size_t offset);
// The texts of every alert the dialogs showed, in order.
std::vector<std::string> AlertTexts(const ScriptedDialogs& dialogs);
// Renames entries in place, as zipnote -w does: each pair is an entry's name and its new one.
void RenameEntries(const std::string& archive,
	const std::vector<std::pair<std::string, std::string>>& renames);
// Lists the archive with the engine and waits for the listing's end.
void Open(Engine& engine, const std::string& archive);
// Hands the names to the engine for its next operation.
void Pend(Engine& engine, const std::vector<std::string>& names);
// The entry names of an archive, as zipinfo lists them.
std::vector<std::string> EntriesOf(const std::string& archive);

// Runs a Python 3 script (given as text) with these arguments, for fixtures that zip cannot
// make: other methods, other hosts, names in other code pages. Fails the test when it fails.
void RunPython(const std::string& script, const std::vector<std::string>& args = {});
