// Child processes in the thread id space, started with posix_spawn and tracked by pidfds.

#include "kit/kernel/OS.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/kernel/KillableWait.h"
#include "kit/kernel/ThreadRecord.h"

#ifndef P_PIDFD
#define P_PIDFD 3
#endif

extern char** environ;

namespace {

// The kit's pipes must never land on 0, 1 or 2 (a dup2 onto itself would keep close-on-exec
// semantics wrong), and a write to a pipe whose reader is gone must fail, not kill us.
struct ProcessSetup {
	ProcessSetup()
	{
		for (int fd = 0; fd <= 2; fd++) {
			if (fcntl(fd, F_GETFD) < 0)
				open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
		}
		signal(SIGPIPE, SIG_IGN);
	}
} gProcessSetup;

int open_pidfd(pid_t pid)
{
	return int(syscall(SYS_pidfd_open, pid, 0));
}

// Reaps the child if it has ended; call with the record's mutex held.
bool try_reap(kit::ThreadRecord& record)
{
	if (record.reaped)
		return true;
	siginfo_t info = {};
	int result = record.pidfd >= 0
		? waitid(idtype_t(P_PIDFD), id_t(record.pidfd), &info, WEXITED | WNOHANG)
		: waitid(P_PID, id_t(record.pid), &info, WEXITED | WNOHANG);
	if (result < 0) {
		if (errno == EINTR)
			return false;
		// Someone else reaped it (a handler of SIGCHLD outside the kit): we cannot know how it ended.
		info.si_pid = record.pid;
		info.si_code = CLD_EXITED;
		info.si_status = -1;
	} else if (info.si_pid == 0) {
		return false;
	}
	record.reaped = true;
	// The record may be kept long after; it holds no descriptor.
	if (record.pidfd >= 0) {
		close(record.pidfd);
		record.pidfd = -1;
	}
	// Exit code as the program returned it; 128 plus the signal when a signal ended it.
	record.exitValue = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
	return true;
}

}

using namespace kit;

thread_id spawn_child(const char* const* argv, const char* const* envp, int stdinFd, int stdoutFd,
	int stderrFd, const char* workingDirectory)
{
	if (argv == nullptr || argv[0] == nullptr || stdinFd < 3 || stdoutFd < 3 || stderrFd < 3)
		return B_BAD_VALUE;

	posix_spawn_file_actions_t actions;
	posix_spawnattr_t attributes;
	posix_spawn_file_actions_init(&actions);
	posix_spawnattr_init(&attributes);
	posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
	posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
	posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
	// Whatever else is open here (other children's pipes, Qt's sockets) must not leak.
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
	if (workingDirectory != nullptr)
		posix_spawn_file_actions_addchdir_np(&actions, workingDirectory);

	sigset_t none, defaults;
	sigemptyset(&none);
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	sigaddset(&defaults, SIGINT);
	sigaddset(&defaults, SIGQUIT);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes,
		POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

	pid_t pid = -1;
	char* const* args = const_cast<char* const*>(argv);
	char* const* env = const_cast<char* const*>(envp ? envp : environ);
	bool search = strchr(argv[0], '/') == nullptr;
	int error = search ? posix_spawnp(&pid, argv[0], &actions, &attributes, args, env)
		: posix_spawn(&pid, argv[0], &actions, &attributes, args, env);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (error != 0)
		return status_from_errno(error) == B_OK ? B_LAUNCH_FAILED : status_from_errno(error);

	auto record = std::make_shared<ThreadRecord>();
	record->kind = ThreadRecord::Kind::Process;
	record->state = ThreadRecord::State::Running;
	const char* slash = strrchr(argv[0], '/');
	record->name = slash ? slash + 1 : argv[0];
	record->pid = pid;
	record->pidfd = open_pidfd(pid);
	if (record->pidfd >= 0)
		fcntl(record->pidfd, F_SETFD, FD_CLOEXEC);
	return register_record(record);
}

status_t wait_for_thread_process(const RecordRef& record, bigtime_t deadline, status_t* exitValue)
{
	status_t value = B_OK;
	for (;;) {
		// Another waiter may reap the child and close its pidfd meanwhile: this one waits on
		// a descriptor of its own.
		int pidfd = -1;
		{
			std::lock_guard lock(record->mutex);
			if (try_reap(*record)) {
				value = record->exitValue;
				break;
			}
			if (record->pidfd >= 0)
				pidfd = fcntl(record->pidfd, F_DUPFD_CLOEXEC, 3);
		}
		if (pidfd >= 0) {
			struct Closer {
				int fd;
				~Closer() { close(fd); }
			} closer{pidfd};
			int ready = killable_poll(pidfd, POLLIN, deadline);
			if (ready == 0)
				return B_TIMED_OUT;
		} else {
			// No pidfd (an old kernel, or no descriptor left to wait on): look again now and then.
			if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
				return B_TIMED_OUT;
			snooze(10000);
		}
	}
	record_ended(record, value);
	if (exitValue)
		*exitValue = value;
	return B_OK;
}

status_t kill_process(const RecordRef& record)
{
	std::lock_guard lock(record->mutex);
	// Reaping happens under this mutex, so while the child is unreaped its pid, and the group
	// it leads, cannot belong to anybody else.
	if (try_reap(*record))
		return B_BAD_THREAD_ID;
	if (kill(-record->pid, SIGKILL) < 0 && kill(record->pid, SIGKILL) < 0)
		return status_from_errno(errno);
	return B_OK;
}
