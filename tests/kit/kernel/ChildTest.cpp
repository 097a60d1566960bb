/*
 * Tests spawn_child() and the thread calls that also work on its children: waiting, killing and
 * what becomes of the processes a child leaves. Most tests start a small shell script on three
 * pipes, read a pid or a report from its output, then wait for the child and check which processes
 * still run. The parent must close its copy of the output's write end before reading to the end,
 * or the read would never finish.
 */
#include "kit/kernel/OS.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

// Owns the pipes for a child's three streams. They are close-on-exec, so the child has just the
// ends passed to it as streams and does not hold its own pipes open through stray copies. An end
// set to -1 is no longer owned and is skipped by the destructor.
struct Pipes {
	int in[2], out[2], err[2];
	Pipes()
	{
		pipe2(in, O_CLOEXEC);
		pipe2(out, O_CLOEXEC);
		pipe2(err, O_CLOEXEC);
	}
	~Pipes()
	{
		for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
			if (fd >= 0)
				close(fd);
	}
	// Closes the child's ends here once they are handed over, so that ReadOut() sees the end of
	// the output when the child is done. Marking them -1 keeps the destructor from closing a
	// number that may be in use again. Good for one call per object.
	thread_id Spawn(const char* script)
	{
		const char* argv[] = {"/bin/sh", "-c", script, nullptr};
		thread_id child = spawn_child(argv, nullptr, in[0], out[1], err[1]);
		close(in[0]);
		close(out[1]);
		close(err[1]);
		in[0] = out[1] = err[1] = -1;
		return child;
	}
	// Blocks until the last holder of the write end has closed it, including processes the child
	// left running.
	std::string ReadOut()
	{
		std::string text;
		char buffer[512];
		ssize_t n;
		while ((n = read(out[0], buffer, sizeof(buffer))) > 0)
			text.append(buffer, size_t(n));
		return text;
	}
};

// Thread function that waits for the id behind data and overwrites it with -1 if the wait ever
// returns, which shows the test whether a killed waiter ran on.
status_t wait_on(void* data)
{
	wait_for_thread(*static_cast<thread_id*>(data), nullptr);
	*static_cast<thread_id*>(data) = -1;  // must never run once killed
	return B_OK;
}

}

TEST(SpawnChild, ReportsExitStatusAndSignals)
{
	Pipes p;
	thread_id child = p.Spawn("exit 3");
	ASSERT_GT(child, 0);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(child, &result), B_OK);
	EXPECT_EQ(result, 3);
	// The id of a reaped child is never signalled again.
	EXPECT_EQ(kill_thread(child), B_BAD_THREAD_ID);
}

TEST(SpawnChild, UnloadableProgramFailsAndLeavesNoChild)
{
	struct Case {
		const char* program;
		const char* folder;
	} cases[] = {
		{"/nonexistent/program", nullptr},
		{"no-such-program-on-the-path", nullptr},
		{"/bin/true", "/nonexistent/folder"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.program);
		const char* argv[] = {c.program, nullptr};
		Pipes p;
		// Comparing the children before and after shows that a failed start leaves nothing behind,
		// not even an unreaped process.
		std::vector<int> before = ChildProcesses();
		EXPECT_LT(spawn_child(argv, nullptr, p.in[0], p.out[1], p.err[1], c.folder), 0);
		EXPECT_EQ(ChildProcesses(), before);
	}
}

TEST(SpawnChild, GetsOnlyItsThreeStreamsAndEverySignalAtItsDefault)
{
	// Neither a descriptor left inheritable nor a signal ignored or blocked here reaches it.
	int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
	// F_DUPFD gives the lowest free number from 100 up, and the copy lacks the close-on-exec flag,
	// so this one really would be inherited.
	int open = fcntl(null, F_DUPFD, 100);
	close(null);
	ASSERT_GE(open, 100);
	sigset_t block, old;
	sigemptyset(&block);
	sigaddset(&block, SIGUSR1);
	// Blocked only around the start: a new process takes over its parent's mask unless it is
	// reset.
	pthread_sigmask(SIG_BLOCK, &block, &old);
	Pipes p;
	// The shell's own status would be read while it waits for grep, with its signals blocked
	// for the wait: grep reads its own, which it took from the shell at exec.
	thread_id child = p.Spawn("cd /proc/self/fd && echo *; "
		"exec grep -E '^Sig(Blk|Ign)' /proc/self/status");
	pthread_sigmask(SIG_SETMASK, &old, nullptr);
	std::string text = p.ReadOut();
	wait_for_thread(child, nullptr);
	close(open);
	// The shell's own descriptors: 0, 1, 2 and the folder it lists (the lowest free one).
	EXPECT_EQ(text.substr(0, text.find('\n')), "0 1 2 3") << text;
	EXPECT_NE(text.find("SigBlk:\t0000000000000000"), std::string::npos) << text;
	EXPECT_NE(text.find("SigIgn:\t0000000000000000"), std::string::npos) << text;
}

TEST(SpawnChild, DiesWithTheProgramNotWithTheThreadThatStartedIt)
{
	// The probe starts a sleep from a thread that ends at once, then waits to be killed.
	for (bool outlives : {false, true}) {
		SCOPED_TRACE(outlives ? "a helper meant to outlive it" : "an ordinary child");
		const char* argv[] = {SPAWN_PROBE, outlives ? "outlives" : "ends", nullptr};
		Pipes p;
		thread_id probe = spawn_child(argv, nullptr, p.in[0], p.out[1], p.err[1]);
		ASSERT_GT(probe, 0);
		char buffer[32] = {};
		// One byte is left unread so that the zeroed buffer stays terminated for atoi().
		ASSERT_GT(read(p.out[0], buffer, sizeof(buffer) - 1), 0);
		pid_t sleeper = atoi(buffer);
		ASSERT_GT(sleeper, 0);
		// Leaves time for the end of the starting thread to take effect; a check made at once
		// could pass too early.
		snooze(200'000);
		EXPECT_TRUE(ProcessRuns(sleeper)) << "ended with the thread that started it";
		ASSERT_EQ(kill_thread(probe), B_OK);
		wait_for_thread(probe, nullptr);
		if (outlives) {
			snooze(200'000);
			EXPECT_TRUE(ProcessRuns(sleeper));
			// Nothing else ends this one, so the test has to.
			kill(sleeper, SIGKILL);
		} else {
			EXPECT_TRUE(ProcessEndsWithin(sleeper, 10000));
		}
	}
}

TEST(SpawnChild, WhatItLeavesInItsGroupEndsWithIt)
{
	for (bool endsWithProgram : {true, false}) {
		SCOPED_TRACE(endsWithProgram ? "an ordinary child" : "a helper meant to outlive it");
		Pipes p;
		// The sleep gets streams of its own; if it kept the output pipe, ReadOut() would wait the
		// full 60 seconds for it.
		const char* argv[] = {"/bin/sh", "-c", "sleep 60 </dev/null >/dev/null 2>&1 & echo $!",
			nullptr};
		child_start start;
		start.endsWithProgram = endsWithProgram;
		thread_id child = spawn_child(argv, nullptr, p.in[0], p.out[1], p.err[1], start);
		// Does what Pipes::Spawn() does for the output, as that method cannot pass start options.
		close(p.out[1]);
		p.out[1] = -1;
		ASSERT_GT(child, 0);
		pid_t left = atoi(p.ReadOut().c_str());
		ASSERT_GT(left, 0);
		ASSERT_EQ(wait_for_thread(child, nullptr), B_OK);
		if (endsWithProgram) {
			EXPECT_TRUE(ProcessEndsWithin(left, 5000));
		} else {
			EXPECT_TRUE(ProcessRuns(left));
			kill(left, SIGKILL);
		}
	}
}

TEST(SpawnChild, TakesTheTerminalItIsGiven)
{
	// O_NOCTTY, here and on the other side, keeps the test process from taking the terminal as its
	// own.
	int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	ASSERT_GE(master, 0);
	ASSERT_EQ(grantpt(master), 0);
	ASSERT_EQ(unlockpt(master), 0);
	int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
	ASSERT_GE(terminal, 3);
	// /dev/tty opens only for a process with a controlling terminal. The attempt is made in a
	// subshell, because a failed exec redirection may end the shell that tries it.
	const char* script = "if (exec 3</dev/tty) 2>/dev/null; then echo has a terminal; "
		"else echo no terminal; fi";
	for (bool given : {true, false}) {
		SCOPED_TRACE(given ? "given" : "not given");
		Pipes p;
		const char* argv[] = {"/bin/sh", "-c", script, nullptr};
		child_start start;
		start.controllingTerminal = given ? terminal : -1;
		thread_id child = spawn_child(argv, nullptr, p.in[0], p.out[1], p.err[1], start);
		close(p.out[1]);
		p.out[1] = -1;
		ASSERT_GT(child, 0);
		EXPECT_EQ(p.ReadOut(), given ? "has a terminal\n" : "no terminal\n");
		wait_for_thread(child, nullptr);
	}
	close(terminal);
	close(master);
}

TEST(SpawnChild, LeadsItsOwnSessionAndGroup)
{
	Pipes p;
	// Prints process, group and session id, from ps or, if that fails, from fields 1, 5 and 6 of
	// the shell's stat entry. A leader of both has three equal numbers.
	thread_id child = p.Spawn("ps -o pid=,pgid=,sid= -p $$ 2>/dev/null || "
		"cat /proc/$$/stat | cut -d' ' -f1,5,6");
	std::string text = p.ReadOut();
	wait_for_thread(child, nullptr);
	int pid = 0, pgid = 0, sid = 0;
	ASSERT_EQ(sscanf(text.c_str(), "%d %d %d", &pid, &pgid, &sid), 3) << text;
	EXPECT_EQ(pid, pgid);
	EXPECT_EQ(pid, sid);
}

TEST(KillThread, KillingAChildEndsItsGrandchildrenAndFreesItsWaiter)
{
	Pipes p;
	// The grandchild reports its pid, then both sleep.
	thread_id child = p.Spawn("sleep 60 & echo $!; wait");
	char buffer[32] = {};
	ASSERT_GT(read(p.out[0], buffer, sizeof(buffer) - 1), 0);
	pid_t grandchild = atoi(buffer);
	ASSERT_GT(grandchild, 0);

	thread_id watched = child;
	thread_id waiter = spawn_thread(wait_on, "waiter", B_NORMAL_PRIORITY, &watched);
	resume_thread(waiter);
	// Killed only once it is blocked waiting for the child.
	thread_info info;
	bigtime_t waitUntil = system_time() + 10'000'000;
	while (get_thread_info(waiter, &info) == B_OK && info.state != B_THREAD_WAITING
		&& system_time() < waitUntil)
		snooze(500);
	ASSERT_EQ(info.state, B_THREAD_WAITING);
	// Killing the waiter must not touch the child it waits for, which is killed and reaped on its
	// own below.
	EXPECT_EQ(kill_thread(waiter), B_OK);
	EXPECT_EQ(wait_for_thread(waiter, nullptr), B_OK);
	EXPECT_EQ(watched, child) << "the killed waiter ran on";

	EXPECT_EQ(kill_thread(child), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(child, &result), B_OK);
	// Death by a signal is reported as 128 plus its number, as shells do: 128 + 9 = 137.
	EXPECT_EQ(result, 128 + SIGKILL);
	// The grandchild is gone too.
	EXPECT_TRUE(ProcessEndsWithin(grandchild, 5000));
}
