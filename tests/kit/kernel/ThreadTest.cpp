/*
 * Checks how kit threads are started, waited for and killed: a kill has to unwind the victim out
 * of a blocking call, run its destructors and reach the waiter as B_INTERRUPTED. A thread is
 * spawned suspended and its body runs only after resume_thread, so tests can set up shared state
 * or rename it first. The kill tests wait until the victim is where they want it, kill it, wait
 * for its end and then read the flags it left behind. Those flags are atomics, since the victim
 * writes them while the test's thread may read them.
 */
#include "kit/kernel/KillableWait.h"
#include "kit/kernel/Locker.h"
#include "kit/kernel/OS.h"

#include <atomic>
#include <gtest/gtest.h>

namespace {

// Shared by the victim and the test. After a kill destructed must be true and reachedEnd false;
// other and locker are set before the victim is resumed.
struct Probe {
	std::atomic<bool> reachedEnd{false};
	std::atomic<bool> destructed{false};
	thread_id other = -1;
	BLocker* locker = nullptr;
};

// Lives on the victim's stack, so its destructor runs on a normal return and on unwinding alike;
// reachedEnd tells the two apart.
struct Guard {
	Probe* probe;
	~Guard() { probe->destructed = true; }
};

// Ends with every blocking call of the kit that a thread can be killed in.
enum class Block { Snooze, WaitThread, Lock, Semaphore };

struct Case {
	Block block;
	Probe* probe;
	sem_id sem;
};

status_t blocked_body(void* data)
{
	auto* c = static_cast<Case*>(data);
	Guard guard{c->probe};
	switch (c->block) {
		case Block::Snooze: snooze(60'000'000); break;
		case Block::WaitThread: wait_for_thread(c->probe->other, nullptr); break;
		case Block::Lock: c->probe->locker->Lock(); break;
		// The count starts at 0 and nothing releases it, so only the kill ends this wait.
		case Block::Semaphore: acquire_sem(c->sem); break;
	}
	// Skipped when a kill unwinds the stack from inside the switch.
	c->probe->reachedEnd = true;
	return B_OK;
}

status_t sleeper(void*)
{
	// Sixty seconds in microseconds, longer than any limit the tests wait for.
	snooze(60'000'000);
	return 7;
}

}

TEST(KillThread, UnwindsEveryKitWaitWithDestructorsRun)
{
	BLocker locker;
	locker.Lock();  // held by this thread, so the victim blocks
	for (Block block : {Block::Snooze, Block::WaitThread, Block::Lock, Block::Semaphore}) {
		Probe probe;
		probe.locker = &locker;
		probe.other = spawn_thread(sleeper, "other", B_NORMAL_PRIORITY, nullptr);
		resume_thread(probe.other);
		Case c{block, &probe, create_sem(0, "test")};
		thread_id victim = spawn_thread(blocked_body, "victim", B_NORMAL_PRIORITY, &c);
		ASSERT_GT(victim, 0);
		resume_thread(victim);
		// Wait until the victim is inside its blocking call.
		thread_info info;
		bigtime_t until = system_time() + 10'000'000;
		while (get_thread_info(victim, &info) == B_OK && info.state != B_THREAD_WAITING
			&& system_time() < until)
			snooze(1000);
		ASSERT_EQ(kill_thread(victim), B_OK);
		status_t result = B_OK;
		ASSERT_EQ(wait_for_thread_etc(victim, B_RELATIVE_TIMEOUT, 5'000'000, &result), B_OK)
			<< int(block);
		EXPECT_EQ(result, B_INTERRUPTED);
		EXPECT_FALSE(probe.reachedEnd) << int(block);
		EXPECT_TRUE(probe.destructed) << int(block);
		// The helper is still in its long sleep, whichever call the victim was killed in.
		kill_thread(probe.other);
		wait_for_thread(probe.other, nullptr);
		delete_sem(c.sem);
	}
	locker.Unlock();
}

TEST(Threads, SpawnSuspendedThenResumeAndGetExitValue)
{
	static std::atomic<int> ran{0};
	thread_id t = spawn_thread([](void*) -> status_t { ran++; return 42; }, "worker",
		B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(t, 0);
	EXPECT_EQ(find_thread("worker"), t);
	EXPECT_EQ(ran.load(), 0);
	EXPECT_EQ(rename_thread(t, "w>ExtDlg"), B_OK);
	EXPECT_EQ(find_thread("w>ExtDlg"), t);
	EXPECT_EQ(resume_thread(t), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(t, &result), B_OK);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(ran.load(), 1);
	// Once waited for, the thread is gone by name and by id.
	EXPECT_EQ(find_thread("w>ExtDlg"), B_NAME_NOT_FOUND);
	EXPECT_EQ(kill_thread(t), B_BAD_THREAD_ID);
}

TEST(Threads, KillingASuspendedThreadRunsNothing)
{
	static std::atomic<int> ran{0};
	thread_id t = spawn_thread([](void*) -> status_t { ran++; return 0; }, "never",
		B_NORMAL_PRIORITY, nullptr);
	EXPECT_EQ(kill_thread(t), B_OK);
	EXPECT_EQ(wait_for_thread(t, nullptr), B_OK);
	EXPECT_EQ(ran.load(), 0);
}

TEST(Threads, WaitTimesOutAndLockIsRecursive)
{
	thread_id t = spawn_thread(sleeper, "sleeper", B_NORMAL_PRIORITY, nullptr);
	resume_thread(t);
	EXPECT_EQ(wait_for_thread_etc(t, B_RELATIVE_TIMEOUT, 1000, nullptr), B_TIMED_OUT);
	kill_thread(t);
	wait_for_thread(t, nullptr);

	BLocker locker;
	EXPECT_TRUE(locker.Lock());
	EXPECT_TRUE(locker.Lock());
	EXPECT_EQ(locker.CountLocks(), 2);
	locker.Unlock();
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
	EXPECT_FALSE(locker.IsLocked());
}

TEST(KillThread, DeferredKillLandsAtTheFirstWaitAfterTheScope)
{
	struct Steps {
		std::atomic<bool> inScope{false};
		std::atomic<bool> scopeFinished{false};
		std::atomic<bool> ranOn{false};
		sem_id release = create_sem(0, "release");
	};
	// Static, so that the lambda reaches it without a capture.
	static Steps steps;
	thread_id t = spawn_thread([](void*) -> status_t {
		{
			kit::DeferKills defer;
			steps.inScope = true;
			acquire_sem(steps.release);  // woken by the release, not by the kill
			steps.scopeFinished = true;
		}
		// The kill sent inside the scope is still pending and lands here, so ranOn stays false.
		snooze(60'000'000);
		steps.ranOn = true;
		return B_OK;
	}, "deferring", B_NORMAL_PRIORITY, nullptr);
	resume_thread(t);
	bigtime_t until = system_time() + 10'000'000;
	while (!steps.inScope && system_time() < until)
		snooze(1000);
	ASSERT_EQ(kill_thread(t), B_OK);
	// Still waiting after 50 ms although the kill was accepted: the scope holds it back until the
	// semaphore is released.
	EXPECT_EQ(wait_for_thread_etc(t, B_RELATIVE_TIMEOUT, 50'000, nullptr), B_TIMED_OUT);
	EXPECT_FALSE(steps.scopeFinished);
	release_sem(steps.release);
	status_t result = B_OK;
	ASSERT_EQ(wait_for_thread_etc(t, B_RELATIVE_TIMEOUT, 5'000'000, &result), B_OK);
	EXPECT_TRUE(steps.scopeFinished);
	EXPECT_FALSE(steps.ranOn);
	EXPECT_EQ(result, B_INTERRUPTED);
}
