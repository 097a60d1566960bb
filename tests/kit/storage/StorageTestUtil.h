#pragma once
// Small helpers for the storage tests: a private scratch directory, files, environment.

#include <string>

// A fresh directory made with mkdtemp under $TMPDIR or /tmp, removed with its contents.
class TempDir {
public:
	TempDir();
	~TempDir();
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	// The real path: links in $TMPDIR resolved, as the kit reports directories.
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const { return fPath + "/" + name; }

private:
	std::string fPath;
};

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
void make_dir(const std::string& path, unsigned mode = 0755);

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class ScopedEnv {
public:
	ScopedEnv(const char* name, const char* value);
	~ScopedEnv();
	ScopedEnv(const ScopedEnv&) = delete;
	ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
	std::string fName;
	std::string fOld;
	bool fHadOld = false;
};
