#include "kit/kernel/OS.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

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

TEST(SpawnChild, UnloadableProgramFails)
{
	const char* argv[] = {"/nonexistent/program", nullptr};
	Pipes p;
	EXPECT_LT(spawn_child(argv, nullptr, p.in[0], p.out[1], p.err[1]), 0);
}

TEST(SpawnChild, LeadsItsOwnSessionAndGroup)
{
	Pipes p;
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
	EXPECT_EQ(kill_thread(waiter), B_OK);
	EXPECT_EQ(wait_for_thread(waiter, nullptr), B_OK);
	EXPECT_EQ(watched, child) << "the killed waiter ran on";

	EXPECT_EQ(kill_thread(child), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(child, &result), B_OK);
	EXPECT_EQ(result, 128 + SIGKILL);
	// The grandchild is gone too (it may linger as a zombie of init for a moment).
	bigtime_t until = system_time() + 5'000'000;
	bool gone = false;
	while (!gone && system_time() < until) {
		char path[64];
		snprintf(path, sizeof(path), "/proc/%d/stat", grandchild);
		FILE* f = fopen(path, "r");
		if (f == nullptr) {
			gone = true;
			break;
		}
		char state = 0;
		fscanf(f, "%*d %*s %c", &state);
		fclose(f);
		gone = state == 'Z' || state == 'X';
		if (!gone)
			snooze(10'000);
	}
	EXPECT_TRUE(gone);
}
