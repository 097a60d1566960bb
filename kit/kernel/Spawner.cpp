#include "kit/kernel/Spawner.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using kit::ChildPlan;

// The kernel's signal action and signal set, all zero: the default action, no flags, nothing
// blocked. Zero is the same in every layout the kernel's structure has.
constexpr size_t kKernelSigsetBytes = 8;
const unsigned long kZeroes[8] = {};
constexpr int kLastSignal = 64;

[[noreturn]] __attribute__((noinline, no_sanitize("address", "thread", "undefined")))
void child_fails(int report, int error)
{
	syscall(SYS_write, report, &error, sizeof error);
	syscall(SYS_exit_group, 127);
	__builtin_unreachable();
}

// Runs in the child of vfork, on the parent's memory, until its program runs: raw system
// calls only (no allocation, no lock, nothing a sanitizer's interceptor could note in the
// parent's books), and every signal blocked until each has its default action again, so that
// no handler of the parent ever runs here.
[[noreturn]] __attribute__((noinline, no_sanitize("address", "thread", "undefined")))
void run_child(const ChildPlan& plan, pid_t parent, int report)
{
	for (int sig = 1; sig <= kLastSignal; sig++)
		if (sig != SIGKILL && sig != SIGSTOP)
			syscall(SYS_rt_sigaction, sig, kZeroes, nullptr, kKernelSigsetBytes);
	syscall(SYS_setsid);
	if (plan.endsWithProgram) {
		syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
		// The program may have ended before the signal was asked for: nobody would send it.
		if (syscall(SYS_getppid) != parent)
			child_fails(report, ESRCH);
	}
	for (int fd = 0; fd < 3; fd++)
		if (syscall(SYS_dup3, plan.streams[fd], fd, 0) < 0)
			child_fails(report, errno);
	// Only a session leader without a terminal can take one, so this comes after setsid.
	if (plan.controllingTerminal >= 0
		&& syscall(SYS_ioctl, plan.controllingTerminal, TIOCSCTTY, 0) < 0)
		child_fails(report, errno);
	if (plan.workingFolder >= 0) {
		if (syscall(SYS_fchdir, plan.workingFolder) < 0)
			child_fails(report, errno);
	} else if (plan.workingDirectory != nullptr && syscall(SYS_chdir, plan.workingDirectory) < 0) {
		child_fails(report, errno);
	}
	// Nothing else reaches the program; the report's end closes as the program starts.
	if (syscall(SYS_close_range, 3u, unsigned(report - 1), 0u) < 0
		|| syscall(SYS_close_range, unsigned(report + 1), ~0u, 0u) < 0) {
		struct rlimit limit = {};
		syscall(SYS_getrlimit, RLIMIT_NOFILE, &limit);
		for (long fd = 3; fd < long(limit.rlim_cur) && fd < (1L << 20); fd++)
			if (fd != report)
				syscall(SYS_close, fd);
	}
	syscall(SYS_rt_sigprocmask, SIG_SETMASK, kZeroes, nullptr, kKernelSigsetBytes);
	// As execvp: a program found but not allowed says so, else what the last try said.
	int error = ENOENT;
	for (const char* const* program = plan.programs; *program != nullptr; program++) {
		syscall(SYS_execve, *program, plan.argv, plan.envp);
		if (errno == EACCES || error != EACCES)
			error = errno;
	}
	child_fails(report, error);
}

int open_pidfd(pid_t pid)
{
	return int(syscall(SYS_pidfd_open, pid, 0));
}

pid_t start_here(const ChildPlan& plan, int* pidfd)
{
	*pidfd = -1;
	int report[2];
	if (pipe2(report, O_CLOEXEC) < 0)
		return -errno;
	pid_t parent = getpid();
	pid_t pid = vfork();
	if (pid == 0)
		run_child(plan, parent, report[1]);
	int error = errno;
	close(report[1]);
	if (pid < 0) {
		close(report[0]);
		return -error;
	}
	// End of stream once the program runs; the error otherwise.
	int childError = 0;
	ssize_t got;
	do {
		got = read(report[0], &childError, sizeof childError);
	} while (got < 0 && errno == EINTR);
	close(report[0]);
	if (got == ssize_t(sizeof childError)) {
		while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
		}
		return -(childError > 0 ? childError : ECHILD);
	}
	*pidfd = open_pidfd(pid);
	return pid;
}

struct Job {
	const ChildPlan* plan;
	pid_t pid = 0;
	int pidfd = -1;
	bool done = false;
};

// Lives as long as the program and is never destroyed: the thread may still wait on it while
// static destructors run at exit.
struct Spawner {
	std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable done;
	std::deque<Job*> jobs;
	bool started = false;

	void Serve()
	{
		std::unique_lock lock(mutex);
		for (;;) {
			wake.wait(lock, [this] { return !jobs.empty(); });
			Job* job = jobs.front();
			jobs.pop_front();
			lock.unlock();
			pid_t pid = start_here(*job->plan, &job->pidfd);
			lock.lock();
			job->pid = pid;
			job->done = true;
			done.notify_all();
		}
	}
};

Spawner& spawner()
{
	static Spawner* instance = new Spawner;
	return *instance;
}

}

namespace kit {

pid_t start_child(const ChildPlan& plan, int* pidfd)
{
	Spawner& s = spawner();
	Job job{&plan};
	std::unique_lock lock(s.mutex);
	if (!s.started) {
		// Every signal stays blocked on the spawning thread, so none is ever handled there
		// and none can reach a child before it has reset its actions.
		sigset_t all, old;
		sigfillset(&all);
		pthread_sigmask(SIG_SETMASK, &all, &old);
		try {
			std::thread([&s] { s.Serve(); }).detach();
			s.started = true;
		} catch (const std::system_error&) {
		}
		pthread_sigmask(SIG_SETMASK, &old, nullptr);
		if (!s.started)
			return -EAGAIN;
	}
	s.jobs.push_back(&job);
	s.wake.notify_one();
	// Not a kit wait: a kill of the caller must not unwind it while the job is in use. The
	// start is short; the caller's next kit wait sees the kill.
	s.done.wait(lock, [&job] { return job.done; });
	*pidfd = job.pidfd;
	return job.pid;
}

}
