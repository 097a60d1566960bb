#pragma once
// Helpers for tests that drive the real zip and unzip: a private temporary folder, files
// with any bytes in their names, archives made by zip, and their entry names.

#include <string>
#include <vector>

class TempFolder {
public:
	TempFolder();
	~TempFolder();
	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

// Writes a file (making its folders) with the given content.
void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
// Every file and folder below root, relative, folders with a trailing "/", sorted.
std::vector<std::string> TreeOf(const std::string& root);
// Runs a program (argument vector, no shell) in a working folder; its exit status.
int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
	std::string* output = nullptr);
// Makes archive from the files named (relative to folder), stored by zip under those names.
void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries = false);
// The entry names of an archive, as zipinfo lists them.
std::vector<std::string> EntriesOf(const std::string& archive);
