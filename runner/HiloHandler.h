#pragma once
// Runs one outside program as a child whose standard streams are pipes, and hands what it
// prints to one target handler: each line of its standard output as one message, each byte of
// its standard error as one message holding the error line so far (so a prompt without a
// newline is seen whole as soon as its last byte arrives). Both streams are read in blocks;
// the lines are cut here (see LineCutter), so how the child's writes fall changes no message.
//
// In terminal mode the child also gets a pseudo-terminal the runner owns as its controlling
// terminal (its standard streams stay the pipes), so that a program that asks on /dev/tty
// (zip's and unzip's passwords) can be answered there, by Answer, and never through its
// command line, its environment or a file. Whatever the child writes to the terminal reaches
// the target as terminal messages, byte by byte as the error text; EndTerminal hangs the
// terminal up, which ends a child that waits on it.
//
// The target's MessageReceived runs on the two reader threads, "Outlector" and "Errlector",
// possibly at once, without any lock. The runner's own looper thread is idle; it exists so
// others can find the runner by its thread name "HiloHandler" and end it. Delete() destroys
// the runner once its child has ended; nobody deletes it otherwise.

#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/support/SecretBuffer.h"

class HiloHandler : public BLooper {
public:
	HiloHandler(int capacity, BHandler* target, long outCode, long errCode);

	void MessageReceived(BMessage* message) override;
	// Waits for both readers, closes the descriptors, quits the looper and destroys the runner.
	virtual void Delete();

	// Slot 0 of the argument vector.
	void PonEjecutable(const char* path);
	// -1 (and nothing stored) when no program is set yet; else the new argument count.
	int AddArgumento(const char* argument);
	void BorraArgumentos();
	void SetOutMessage(long code) { outCode = uint32(code); }
	void SetErrMessage(long code) { errCode = uint32(code); }
	// The child's standard input is at its end from the start, so that any question it asks
	// takes its default at once instead of waiting for an answer that never comes.
	void EndInputAtStart(bool end) { endInput = end; }
	// Gives the child a terminal of its own (before Ejecuta); terminal text comes as code.
	void UseTerminal(bool use, long code = 0) { useTerminal = use; ttyCode = uint32(code); }
	// Types the secret and a newline on the child's terminal once the child has turned its
	// echo off to read it (as zip and unzip do); B_TIMED_OUT when it did not within 5 s,
	// B_ERROR without a terminal (not in terminal mode, or hung up). Any thread.
	status_t Answer(const SecretBuffer& secret);
	// Hangs the terminal up: a child waiting on it gets end of file or its hang-up signal.
	// Any thread; at most once has an effect.
	void EndTerminal();
	bool HasTerminal();
	// The folder the child starts in; the runner's own when none is set.
	void SetWorkingDirectory(const char* path) { workingDirectory = path ? path : ""; }
	// The folder the child starts in, by a descriptor that stays the caller's and open for
	// the start; used instead of the path when not -1.
	void SetWorkingFolder(int folder) { workingFolder = folder; }

	// Starts the child and both readers: the child's id, or -1.
	thread_id Ejecuta();
	// The child-starting step: the parent's write end of the child's standard input, or -1
	// (also when the input was ended at the start; child then tells whether it started).
	int ExecControlled(char** arguments, int count, long* child);
	thread_id getZipHilo() const { return childThread; }
	// Gives the child "y" on its standard input, then end of file.
	void Escribe();

	static status_t readOutHiloLanzado(void* runner);
	static status_t readErrHiloLanzado(void* runner);
	static status_t readTtyHiloLanzado(void* runner);
	void startOutReader();
	void startErrReader();
	void startTtyReader();

	int32 ArgumentCount() const { return argCount; }
	const char* ArgumentAt(int32 index) const;

private:
	~HiloHandler() override;
	// Hands the target a message with the text, on the calling reader's thread; each reader
	// fills the same message again for every text.
	void Deliver(BMessage* message, uint32 code, const char* text);
	void PauseForMore();
	// Closes a descriptor exactly once over the runner's life.
	void CloseOnce(int& fd);
	int TakeFd(int& fd);
	// Opens the terminal's two ends, its echo off; false when the system has none to give.
	bool OpenTerminal();
	void CloseTerminal();

	thread_id childThread = -1;
	thread_id outReader = -1;
	thread_id errReader = -1;
	thread_id ttyReader = -1;
	BHandler* target;
	std::vector<std::string> args;
	int32 argCount = 0;
	int32 argCapacity;
	uint32 outCode;
	uint32 errCode;
	int outFd = -1;
	int inFd = -1;
	int errFd = -1;
	// Terminal mode: the terminal's controlling end, the child's end (kept open here too, so
	// that the terminal lasts as long as the run), and what wakes the terminal's reader to end.
	bool useTerminal = false;
	uint32 ttyCode = 0;
	int masterFd = -1;
	int slaveFd = -1;
	int wakeFd = -1;
	std::string workingDirectory;
	int workingFolder = -1;
	bool endInput = false;
	std::mutex fFdMutex;
};
