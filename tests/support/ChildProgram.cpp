/*
 * Starts a program with posix_spawnp, collects its output and errors through two pipes and turns
 * its end into a Result. The constructor fills in the process id and the pipes' read ends only
 * when the spawn succeeded. Wait uses them up: it reads until both pipes close, reaps the child
 * and marks it waited for, so a second call returns a default Result. OnVirtualDisplay only builds
 * a command line, which is run like any other.
 */
#include "tests/support/ChildProgram.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ChildProgram::ChildProgram(const std::vector<std::string>& argv, const std::string& folder,
	const std::vector<std::string>& env)
{
	int out[2], err[2];
	// Close-on-exec keeps other programs started meanwhile from inheriting a write end, which
	// would hold back the end of file that Wait reads for.
	if (argv.empty() || pipe2(out, O_CLOEXEC) != 0)
		return;
	if (pipe2(err, O_CLOEXEC) != 0) {
		close(out[0]);
		close(out[1]);
		return;
	}
	std::vector<std::string> environment;
	for (char** each = environ; *each != nullptr; each++) {
		std::string item = *each;
		std::string name = item.substr(0, item.find('='));
		bool replaced = false;
		for (const std::string& change : env)
			replaced = replaced || change.substr(0, change.find('=')) == name;
		if (!replaced)
			environment.push_back(item);
	}
	environment.insert(environment.end(), env.begin(), env.end());
	std::vector<char*> envp, args;
	// These pointers lead into the strings of environment, which must not change until the spawn
	// has returned.
	for (std::string& item : environment)
		envp.push_back(item.data());
	envp.push_back(nullptr);
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	pid_t pid = -1;
	int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	// While the parent held a write end, its own reads would never come to an end of file.
	close(out[1]);
	close(err[1]);
	if (error != 0) {
		close(out[0]);
		close(err[0]);
		return;
	}
	fPid = pid;
	fOut = out[0];
	fErr = err[0];
}

ChildProgram::~ChildProgram()
{
	// With no time given the deadline has already passed, so a child nobody waited for is killed
	// and reaped.
	if (fPid > 0 && !fWaited)
		Wait(0);
}

ChildProgram::Result ChildProgram::Wait(double seconds)
{
	Result result;
	if (fPid <= 0 || fWaited)
		return result;
	auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::milliseconds(long(seconds * 1000));
	while (fOut >= 0 || fErr >= 0) {
		// poll passes over a negative descriptor, so a pipe already closed can keep its slot.
		pollfd fds[2] = {{fOut, POLLIN, 0}, {fErr, POLLIN, 0}};
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now()).count();
		if (left <= 0) {
			result.timedOut = true;
			kill(fPid, SIGKILL);
			break;
		}
		if (poll(fds, 2, int(left)) < 0 && errno != EINTR)
			break;
		for (int i = 0; i < 2; i++) {
			int& fd = i == 0 ? fOut : fErr;
			// A hang-up is read too: the bytes still in the pipe come first, then a read of 0
			// closes it. As fd is a reference, the -1 lands in the field and ends the outer loop.
			if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			char buffer[65536];
			ssize_t got = read(fd, buffer, sizeof buffer);
			if (got > 0) {
				(i == 0 ? result.out : result.err).append(buffer, size_t(got));
			} else if (got == 0 || errno != EINTR) {
				close(fd);
				fd = -1;
			}
		}
	}
	if (fOut >= 0)
		close(fOut);
	if (fErr >= 0)
		close(fErr);
	fOut = fErr = -1;
	int status = 0;
	waitpid(fPid, &status, 0);
	fWaited = true;
	result.status = !result.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

std::vector<std::string> OnVirtualDisplay(const std::string& script,
	const std::vector<std::string>& arguments)
{
	// Two servers started at once may both take the same free number, and the one that loses
	// still says it: the starts are taken one at a time, under a lock in /tmp, where the displays' own locks are. A
	// display that takes no client or whose server is gone is started again, up to three
	// times.
	std::string wrapper = R"(
		exec 9>>/tmp/veskzip-test-displays.lock
		flock 9
		for start in 1 2 3; do
			said=$(mktemp)
			Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 >"$said" 2>/dev/null &
			server=$!
			for try in $(seq 200); do [ -s "$said" ] && break; sleep 0.05; done
			DISPLAY=:$(cat "$said"); export DISPLAY
			rm -f "$said"
			for try in $(seq 100); do
				kill -0 $server 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1 \
					&& break 2
				sleep 0.05
			done
			kill $server; wait $server 2>/dev/null
			server=
		done
		flock -u 9
		exec 9>&-
		if [ -z "$server" ]; then echo "no virtual display could be reached" >&2; exit 98; fi
		sh -c "$0" "$@"; status=$?
		kill $server; wait $server 2>/dev/null
		exit $status
	)";
	// The script becomes the wrapper's $0 and the arguments its "$@". The inner sh -c takes the
	// first argument as the script's own $0: with {"a", "b"} the script sees a as $0 and b as $1.
	std::vector<std::string> argv{"sh", "-c", wrapper, script};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return argv;
}

ChildProgram::Result ChildProgram::Run(const std::vector<std::string>& argv,
	const std::string& folder, const std::vector<std::string>& env, double seconds)
{
	ChildProgram child(argv, folder, env);
	return child.Wait(seconds);
}
