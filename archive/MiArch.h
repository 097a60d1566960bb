#pragma once
// The archive handler's abstract base: the option flags shared by all archive kinds and the
// operations each kind runs on a thread of its own. The main window owns the handler and
// sets its options on its own thread; a handler is never deleted while its threads run:
// the window hands it to Retire() instead of deleting it.

#include "kit/app/Handler.h"
#include "kit/support/String.h"

class BList;

class MiArch : public BHandler {
public:
	MiArch() : BHandler("arch") {}
	~MiArch() override = default;

	// A "btnm" prints "erere" and sets the cancel flag; everything else is ignored.
	void MessageReceived(BMessage* message) override;

	// lowercase: extracting everything lets unzip lower-case the names of entries made on
	// upper-case-only systems (-L). Off unless a caller sets it: names are written as
	// stored, since lower-cased jars no longer run and names differing by case collide.
	virtual int32 setOptions(bool first, bool lowercase, bool third) = 0;
	virtual int32 openMiArch() = 0;
	virtual int32 unarchFile() = 0;
	virtual int32 extractTo() = 0;
	virtual int32 deleteFile() = 0;
	virtual int32 addFile() = 0;
	virtual int32 createMiArch(BString name) = 0;
	virtual void onlyUpdate(bool flag) = 0;
	virtual void addPath(bool flag) = 0;
	virtual BList* getListing() = 0;
	virtual bool isCanceled() const { return canceledFlag; }
	virtual const char* getName() const { return archName.String(); }

	// Blocks until no thread of this handler (operation, runner readers) can still run.
	virtual void WaitForThreads() = 0;
	// Deletes the handler once its threads have ended: at once when none runs, else from a
	// thread of its own. The caller must not touch it afterwards.
	static void Retire(MiArch* handler);
	// Blocks until every handler retired so far is deleted: for the end of the program,
	// once nothing its threads post to can still be waited for.
	static void WaitForRetired();

	void cancel() { canceledFlag = true; }
	void setOpenFolder(bool flag) { openFolderFlag = flag; }
	bool openFolder() const { return openFolderFlag; }
	void setJunkPath(bool flag) { junkPathFlag = flag; }
	bool junkPath() const { return junkPathFlag; }
	void setJunkFile(bool flag) { junkFileFlag = flag; }
	bool junkFile() const { return junkFileFlag; }
	// Adding: "Junk (don't record) directory names". Prints "junk = 0|1".
	void SetJunkPath(bool flag);
	bool GetJunkPath() const { return junkDirsFlag; }
	void SetMakeOld(bool flag) { makeOldFlag = flag; }
	bool GetMakeOld() const { return makeOldFlag; }
	void SetDelFiles(bool flag) { delFilesFlag = flag; }
	bool GetDelFiles() const { return delFilesFlag; }
	// True: directory entries are NOT added.
	void SetAddDirs(bool flag) { addDirsFlag = flag; }
	bool GetAddDirs() const { return addDirsFlag; }
	void SetFreshen(bool flag) { freshenFlag = flag; }
	bool GetFreshen() const { return freshenFlag; }
	// Adding: "Store full paths": files are stored under their whole path, not relative to
	// the folder they were chosen from.
	void SetStoreFullPaths(bool flag) { storeFullPathsFlag = flag; }
	bool GetStoreFullPaths() const { return storeFullPathsFlag; }

protected:
	// Whether an operation thread or a runner is still alive.
	virtual bool HasThreads() const = 0;

	BString archName;
	bool firstOption = false;
	bool lowercaseFlag = false;
	bool thirdOption = false;
	bool openFolderFlag = false;
	bool junkPathFlag = false;
	bool junkFileFlag = false;
	bool junkDirsFlag = false;
	bool makeOldFlag = true;
	bool delFilesFlag = false;
	bool addDirsFlag = true;
	bool freshenFlag = false;
	bool storeFullPathsFlag = false;
	bool canceledFlag = false;
};
