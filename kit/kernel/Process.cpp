// Child processes in the thread id space, started from the kit's spawning thread and tracked
// by pidfds.

#include "kit/kernel/OS.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kit/kernel/KillableWait.h"
#include "kit/kernel/Spawner.h"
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

// Reaps the child if it has ended; call with the record's mutex held.
bool try_reap(kit::ThreadRecord& record)
{
	if (record.reaped)
		return true;
	siginfo_t info = {};
	auto look = [&](int flags) {
		return record.pidfd >= 0
			? waitid(idtype_t(P_PIDFD), id_t(record.pidfd), &info, WEXITED | WNOHANG | flags)
			: waitid(P_PID, id_t(record.pid), &info, WEXITED | WNOHANG | flags);
	};
	int result = look(WNOWAIT);
	if (result == 0 && info.si_pid != 0 && record.endsGroup) {
		// Until it is reaped the ended child keeps its pid, so the group it led is still its
		// own: what it left running there ends with it.
		kill(-record.pid, SIGKILL);
	}
	if (result == 0 && info.si_pid != 0)
		result = look(0);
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

// The paths tried for a program, as execvp tries them: a name with a slash is itself, any
// other is looked up along PATH (an empty part meaning the working folder).
std::vector<std::string> program_paths(const char* program)
{
	if (strchr(program, '/') != nullptr)
		return {program};
	const char* path = getenv("PATH");
	std::string folders = path != nullptr ? path : "/bin:/usr/bin";
	std::vector<std::string> paths;
	size_t start = 0;
	for (;;) {
		size_t colon = folders.find(':', start);
		std::string folder = folders.substr(start, colon == std::string::npos
			? std::string::npos : colon - start);
		paths.push_back((folder.empty() ? std::string(".") : folder) + "/" + program);
		if (colon == std::string::npos)
			break;
		start = colon + 1;
	}
	return paths;
}

}

using namespace kit;

thread_id spawn_child(const char* const* argv, const char* const* envp, int stdinFd, int stdoutFd,
	int stderrFd, const char* workingDirectory)
{
	child_start start;
	start.workingDirectory = workingDirectory;
	return spawn_child(argv, envp, stdinFd, stdoutFd, stderrFd, start);
}

thread_id spawn_child(const char* const* argv, const char* const* envp, int stdinFd, int stdoutFd,
	int stderrFd, const child_start& start)
{
	if (argv == nullptr || argv[0] == nullptr || stdinFd < 3 || stdoutFd < 3 || stderrFd < 3
		|| (start.controllingTerminal >= 0 && start.controllingTerminal < 3))
		return B_BAD_VALUE;

	// Everything the child needs is made here: between its start and its program it may
	// only make system calls.
	std::vector<std::string> paths = program_paths(argv[0]);
	std::vector<const char*> programs;
	for (const std::string& path : paths)
		programs.push_back(path.c_str());
	programs.push_back(nullptr);
	kit::ChildPlan plan;
	plan.programs = programs.data();
	plan.argv = argv;
	plan.envp = envp ? envp : environ;
	plan.streams[0] = stdinFd;
	plan.streams[1] = stdoutFd;
	plan.streams[2] = stderrFd;
	plan.workingDirectory = start.workingDirectory;
	plan.workingFolder = start.workingFolder;
	plan.endsWithProgram = start.endsWithProgram;
	plan.controllingTerminal = start.controllingTerminal;

	int pidfd = -1;
	pid_t pid = kit::start_child(plan, &pidfd);
	if (pid < 0)
		return status_from_errno(-pid) == B_OK ? B_LAUNCH_FAILED : status_from_errno(-pid);

	auto record = std::make_shared<ThreadRecord>();
	record->kind = ThreadRecord::Kind::Process;
	record->state = ThreadRecord::State::Running;
	const char* slash = strrchr(argv[0], '/');
	record->name = slash ? slash + 1 : argv[0];
	record->pid = pid;
	record->pidfd = pidfd;
	record->endsGroup = start.endsWithProgram;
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
