#pragma once
// What tests share: a private scratch folder, files, an environment variable set for one
// scope. Nothing here knows the kit; failures to prepare a fixture throw, which fails the
// test that asked.

#include <functional>
#include <string>
#include <vector>

// A fresh folder (mkdtemp under $TMPDIR, else /tmp: unpredictable and 0700), removed with
// its contents, permissions given back first.
class ScratchFolder {
public:
	ScratchFolder();
	~ScratchFolder();
	ScratchFolder(const ScratchFolder&) = delete;
	ScratchFolder& operator=(const ScratchFolder&) = delete;

	// The real path, links in $TMPDIR resolved, as the storage kit reports folders.
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const { return fPath + "/" + name; }

	// Relative names; parent folders are made as needed. Each returns the full path.
	std::string File(const std::string& name, const std::string& content = "") const;
	std::string Folder(const std::string& name) const;
	std::string Link(const std::string& name, const std::string& target) const;

private:
	std::string fPath;
};

// Writes a file with exactly these bytes, making its parent folders.
void WriteFile(const std::string& path, const std::string& content);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Everything below root as it stands, one text per entry in name order: its relative name,
// what it is, its bytes (a file) or target (a link), its mode and its modification time, so
// that two snapshots differ when anything below root was changed, made or removed.
std::vector<std::string> TreeSnapshot(const std::string& root);

// One folder with exactly this mode (the umask does not apply).
void MakeDir(const std::string& path, unsigned mode = 0755);

// The process ids of this process's children that have not been reaped, zombies included.
std::vector<int> ChildProcesses();

// Whether the process is there and has not ended (an ended one may linger as a zombie of
// whoever adopted it); and waiting, at most the milliseconds given, until it has ended.
bool ProcessRuns(int pid);
bool ProcessEndsWithin(int pid, int milliseconds);

// Waits until an entry whose name matches is made in (or moved into) the folder, or is there
// already; false after the time-out in seconds. It watches the folder, so nothing sleeps.
bool WaitForEntry(const std::string& folder, const std::function<bool(const std::string&)>& matches,
	int seconds);

// How many descriptors the process has open now.
int CountOpenDescriptors();

// A file system that takes names differing only by case for one another, as a FAT or exFAT
// stick does, of the given size at Path(): an exFAT image on a loop device, mounted through
// FUSE. Needs root, loop devices and exfatprogs and exfat-fuse: elsewhere Mounted() is false
// and Why() says so. Unmounted and its loop device freed at the end of the scope.
class CaseBlindDisk {
public:
	explicit CaseBlindDisk(size_t bytes);
	~CaseBlindDisk();
	CaseBlindDisk(const CaseBlindDisk&) = delete;
	CaseBlindDisk& operator=(const CaseBlindDisk&) = delete;

	bool Mounted() const { return fMounted; }
	const std::string& Why() const { return fWhy; }
	std::string Path() const { return fFolder / "disk"; }
	std::string operator/(const std::string& name) const { return Path() + "/" + name; }

private:
	ScratchFolder fFolder;
	std::string fLoop;
	bool fMounted = false;
	std::string fWhy;
};

// A chain of folders "d", depth deep, below folder, with a file "leaf" at its bottom: made
// and removed level by level on descriptors, since its paths grow past what the system
// takes (and removing it by paths costs the square of its depth). MakeFolderChain returns
// the deepest folder's path.
std::string MakeFolderChain(const std::string& folder, int depth);
void RemoveFolderChain(const std::string& folder);

// Sets (or, with nullptr, unsets) an environment variable until the end of the scope, also
// when an assertion leaves the test early.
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

// A small file system of its own (a tmpfs of the given size, and of at most that many inodes
// when given) at Path(), for tests of a full disk. Only root can mount one: elsewhere
// Mounted() is false and Why() says so, for GTEST_SKIP. Unmounted at the end of the scope.
class SmallDisk {
public:
	explicit SmallDisk(size_t bytes, size_t inodes = 0);
	~SmallDisk();
	SmallDisk(const SmallDisk&) = delete;
	SmallDisk& operator=(const SmallDisk&) = delete;

	bool Mounted() const { return fMounted; }
	const std::string& Why() const { return fWhy; }
	const std::string& Path() const { return fFolder.Path(); }
	std::string operator/(const std::string& name) const { return fFolder / name; }
	// Writes a file that takes all the room that is left.
	void Fill(const std::string& name) const;

private:
	ScratchFolder fFolder;
	bool fMounted = false;
	std::string fWhy;
};

// A user of the system other than the one running the test, made with useradd for the
// scope and removed after it. Only root can make one: elsewhere Made() is false and Why()
// says so, for GTEST_SKIP.
class OtherUser {
public:
	OtherUser();
	~OtherUser();
	OtherUser(const OtherUser&) = delete;
	OtherUser& operator=(const OtherUser&) = delete;

	bool Made() const { return fMade; }
	const std::string& Why() const { return fWhy; }
	unsigned Uid() const { return fUid; }
	unsigned Gid() const { return fGid; }
	// Gives path (not a link it may be) to the user.
	void Give(const std::string& path) const;

private:
	std::string fName;
	bool fMade = false;
	std::string fWhy;
	unsigned fUid = 0;
	unsigned fGid = 0;
};
