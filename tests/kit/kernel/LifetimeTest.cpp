// How threads, children and locks end: what a waiter may rely on once a wait returns, what an
// ended thread keeps, and what another thread may do to a lock once it is free.

#include "kit/kernel/Locker.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/TestPauses.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Waits for a state another thread reaches, at most ten seconds. Makes no kit call, so that
// it can run where the kit is half gone (a thread's own destructors).
template <class Condition>
bool eventually(Condition condition)
{
	auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!condition()) {
		if (std::chrono::steady_clock::now() >= until)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

bool waiting(thread_id thread)
{
	thread_info info;
	return get_thread_info(thread, &info) == B_OK && info.state == B_THREAD_WAITING;
}

bool ended(thread_id thread)
{
	thread_info info;
	return get_thread_info(thread, &info) == B_BAD_THREAD_ID;
}

std::string os_name_of_this_thread()
{
	char name[16] = {};
	pthread_getname_np(pthread_self(), name, sizeof(name));
	return name;
}

// A thread whose function has returned still runs its thread-local destructors; this one
// lingers there until its waiter is blocked in the wait, or back from it.
struct Ending {
	thread_id worker = -1;
	thread_id waiter = -1;
	std::atomic<int> waiterPhase{0};  // 1: about to wait for the worker, 2: back
	std::atomic<bool> destructed{false};
	std::atomic<bool> destructedWhenTheWaitReturned{false};
};
Ending gEnding;

struct Lingering {
	~Lingering()
	{
		eventually([] {
			return gEnding.waiterPhase == 2 || (gEnding.waiterPhase == 1 && waiting(gEnding.waiter));
		});
		gEnding.destructed = true;
	}
};

}

TEST(ThreadEnd, AWaitReturnsOnlyOnceTheThreadsOwnDestructorsHaveRun)
{
	gEnding.worker = spawn_thread([](void*) -> status_t {
		thread_local Lingering lingering;
		(void)lingering;
		return 5;
	}, "lingering", B_NORMAL_PRIORITY, nullptr);
	gEnding.waiter = spawn_thread([](void*) -> status_t {
		// Waits only once the worker's function has returned, as a late waiter would.
		if (!eventually([] { return ended(gEnding.worker); }))
			return B_TIMED_OUT;
		gEnding.waiterPhase = 1;
		status_t result = -1;
		wait_for_thread(gEnding.worker, &result);
		gEnding.destructedWhenTheWaitReturned = gEnding.destructed.load();
		gEnding.waiterPhase = 2;
		return result;
	}, "waiting", B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(gEnding.worker, 0);
	ASSERT_GT(gEnding.waiter, 0);
	resume_thread(gEnding.waiter);
	resume_thread(gEnding.worker);
	status_t result = -1;
	ASSERT_EQ(wait_for_thread_etc(gEnding.waiter, B_RELATIVE_TIMEOUT, 20'000'000, &result), B_OK);
	EXPECT_EQ(result, 5);
	EXPECT_TRUE(gEnding.destructedWhenTheWaitReturned);
}

TEST(ThreadEnd, EndedThreadsAndReapedChildrenKeepNoDescriptor)
{
	int before = CountOpenDescriptors();
	for (int i = 0; i < 40; i++) {
		int null = open("/dev/null", O_RDWR | O_CLOEXEC);
		ASSERT_GE(null, 3);
		const char* argv[] = {"true", nullptr};
		static thread_id child;
		child = spawn_child(argv, nullptr, null, null, null);
		close(null);
		ASSERT_GT(child, 0);
		// Waiting for a child polls its pidfd, which gives the waiting thread a descriptor to be
		// woken by when it is killed.
		thread_id waiter = spawn_thread([](void*) -> status_t {
			return wait_for_thread(child, nullptr);
		}, "child waiter", B_NORMAL_PRIORITY, nullptr);
		resume_thread(waiter);
		status_t result = -1;
		ASSERT_EQ(wait_for_thread_etc(waiter, B_RELATIVE_TIMEOUT, 10'000'000, &result), B_OK);
		EXPECT_EQ(result, B_OK);
	}
	EXPECT_EQ(CountOpenDescriptors(), before);
}

TEST(ThreadEnd, ARenameNamesTheSystemsThreadBeforeAndWhileItRuns)
{
	struct Names {
		std::string first;
		std::string second;
		std::atomic<bool> firstRead{false};
		std::atomic<bool> renamedAgain{false};
	};
	static Names names;
	thread_id thread = spawn_thread([](void*) -> status_t {
		names.first = os_name_of_this_thread();
		names.firstRead = true;
		if (!eventually([] { return names.renamedAgain.load(); }))
			return B_TIMED_OUT;
		names.second = os_name_of_this_thread();
		return B_OK;
	}, "as spawned", B_NORMAL_PRIORITY, nullptr);
	ASSERT_GT(thread, 0);
	ASSERT_EQ(rename_thread(thread, "renamed before it ran"), B_OK);
	ASSERT_EQ(resume_thread(thread), B_OK);
	ASSERT_TRUE(eventually([] { return names.firstRead.load(); }));
	ASSERT_EQ(rename_thread(thread, "renamed while it ran"), B_OK);
	EXPECT_EQ(find_thread("renamed while it ran"), thread);
	names.renamedAgain = true;
	status_t result = -1;
	ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 20'000'000, &result), B_OK);
	EXPECT_EQ(result, B_OK);
	// Linux keeps the first 15 bytes.
	EXPECT_EQ(names.first, "renamed before ");
	EXPECT_EQ(names.second, "renamed while i");
}

namespace {

// The unlocking thread holds at the pause point until the lock it let go is deleted.
struct Handover {
	BLocker* locker = new BLocker;
	std::atomic<thread_id> unlocker{-1};
	std::atomic<bool> released{false};
	std::atomic<bool> deleted{false};
};
Handover gHandover;

void hold_until_deleted(kit::PausePoint point)
{
	if (point != kit::PausePoint::LockReleased || find_thread(nullptr) != gHandover.unlocker
		|| gHandover.released.exchange(true))
		return;
	eventually([] { return gHandover.deleted.load(); });
}

}

TEST(ThreadEnd, UnlockTouchesNothingOfALockThatAnotherThreadTookAndDeleted)
{
	// Shows under the thread sanitizer, which sees the lock touched after its deletion.
	gHandover.unlocker = spawn_thread([](void*) -> status_t {
		gHandover.locker->Lock();
		gHandover.locker->Unlock();
		return B_OK;
	}, "unlocking", B_NORMAL_PRIORITY, nullptr);
	kit::set_pause_hook(hold_until_deleted);
	resume_thread(gHandover.unlocker);
	// Taken as soon as it is free, as a thread quitting the looper would, and deleted.
	ASSERT_TRUE(eventually([] { return gHandover.released.load(); }));
	ASSERT_TRUE(gHandover.locker->Lock());
	delete gHandover.locker;
	gHandover.locker = nullptr;
	gHandover.deleted = true;
	EXPECT_EQ(wait_for_thread_etc(gHandover.unlocker, B_RELATIVE_TIMEOUT, 20'000'000, nullptr), B_OK);
	kit::set_pause_hook(nullptr);
}
