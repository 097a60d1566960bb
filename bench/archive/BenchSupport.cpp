/*
 * Times child programs, makes the zip archives they read, and runs a benchmark once per display
 * backend. A timed run passes from TimeRun to Spawn, which connects the child's output, and back
 * to TimeRun, which drains any pipe and collects the processor time on reaping. Finished archives
 * stay in the data folder and are found again by name; temporary folders are made beside them and
 * left for the caller to remove.
 */
#include "bench/archive/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

double Now()
{
	// The steady clock ignores changes to the system time, but its zero is arbitrary: only
	// differences between two calls mean anything.
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

size_t ResidentBytes()
{
	// The figures in statm are pages, the second being the resident ones: 300 pages of 4096 bytes
	// give 1,228,800.
	std::ifstream statm("/proc/self/statm");
	size_t pages = 0, resident = 0;
	statm >> pages >> resident;
	return resident * size_t(sysconf(_SC_PAGESIZE));
}

std::string DataFolder()
{
	std::string folder = std::string(VZ_BINARY_DIR) + "/bench-data";
	std::filesystem::create_directories(folder);
	return folder;
}

static pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder, int out)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	// A negative out selects /dev/null. The duplicate on descriptor 1 survives the exec, while the
	// pipe's own descriptors are closed by O_CLOEXEC.
	if (out >= 0)
		posix_spawn_file_actions_adddup2(&actions, out, 1);
	else
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

static double Seconds(const struct timeval& time)
{
	return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

double CpuSeconds()
{
	struct rusage self, children;
	getrusage(RUSAGE_SELF, &self);
	// Children count here only once they have been waited for.
	getrusage(RUSAGE_CHILDREN, &children);
	return Seconds(self.ru_utime) + Seconds(self.ru_stime) + Seconds(children.ru_utime)
		+ Seconds(children.ru_stime);
}

Timing TimeRun(const std::vector<std::string>& argv, Output output)
{
	double start = Now();
	int fds[2] = {-1, -1};
	if (output != Output::kDevNull && pipe2(fds, O_CLOEXEC) != 0)
		return {-1, -1};
	pid_t pid = Spawn(argv, "", fds[1]);
	if (fds[1] >= 0) {
		// While this copy of the write end stays open, read would never report the end of the
		// output.
		close(fds[1]);
		std::vector<char> buffer(65536);
		for (ssize_t got; (got = read(fds[0], buffer.data(), buffer.size())) > 0;)
			if (output == Output::kLetFill && size_t(got) < buffer.size())
				usleep(1000);
		close(fds[0]);
	}
	int status;
	struct rusage usage = {};
	// Gives the usage of this one child, where RUSAGE_CHILDREN would add up those reaped before
	// it.
	wait4(pid, &status, 0, &usage);
	return {Now() - start, Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

double TimeRaw(const std::vector<std::string>& argv)
{
	return TimeRun(argv, Output::kDrained).wall;
}

double Median(std::vector<double> figures)
{
	if (figures.empty())
		return 0;
	std::sort(figures.begin(), figures.end());
	size_t middle = figures.size() / 2;
	// An even count averages the middle pair: 1, 2, 4, 10 gives (2 + 4) / 2 = 3.
	return figures.size() % 2 ? figures[middle] : (figures[middle - 1] + figures[middle]) / 2;
}

std::string ArchiveOfEntries(int count)
{
	std::string archive = DataFolder() + "/entries-" + std::to_string(count) + ".zip";
	if (std::filesystem::exists(archive))
		return archive;
	std::string source = DataFolder() + "/entries-src";
	RemoveTree(source);
	std::filesystem::create_directories(source);
	// 1000 entries per folder, names like "d0042/entry-000123.txt".
	std::ofstream list(source + "/.list");
	for (int i = 0; i < count; i++) {
		char dir[32], name[64];
		// Entry 123456 becomes d0123/entry-0123456.txt.
		snprintf(dir, sizeof dir, "d%04d", i / 1000);
		snprintf(name, sizeof name, "%s/entry-%07d.txt", dir, i);
		if (i % 1000 == 0)
			std::filesystem::create_directory(source + "/" + dir);
		std::ofstream(source + "/" + name) << i;
		list << name << "\n";
	}
	// Flushes the buffered names before zip reads the list.
	list.close();
	std::fprintf(stderr, "(making %s)\n", archive.c_str());
	harness::RunProgram({"sh", "-c", "zip -q -D -@ \"$0\" < .list", archive + ".tmp"}, source);
	// The final name appears only now, so a build interrupted earlier is not taken for a finished
	// archive by the check above.
	std::filesystem::rename(archive + ".tmp", archive);
	RemoveTree(source);
	return archive;
}

void RemoveTree(const std::string& path)
{
	std::error_code error;
	std::filesystem::remove_all(path, error);
}

std::string MakeTempFolder()
{
	// mkdtemp replaces the X's in place, so pattern then holds the real path.
	std::string pattern = DataFolder() + "/run-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		return "";
	return pattern;
}

int RunOnEachBackend(int argc, char** argv, int (*run)(const char* backend, int argc,
	char** argv))
{
	if (argc > 1) {
		setenv("KIT_BACKEND", argv[1], 1);
		if (strcmp(argv[1], "qt") == 0)
			setenv("QT_QPA_PLATFORM", "offscreen", 1);
		return run(argv[1], argc, argv);
	}
	int status = 0;
	for (const char* backend : {"headless", "qt"}) {
		pid_t child = fork();
		if (child == 0) {
			// Returns only on failure; the 127 below then counts as a failed run.
			execl("/proc/self/exe", argv[0], backend, nullptr);
			_exit(127);
		}
		int result = 0;
		waitpid(child, &result, 0);
		// A signal or a nonzero exit sets the result to 1, and the remaining backend still runs.
		status |= !WIFEXITED(result) || WEXITSTATUS(result) != 0;
	}
	return status;
}

}
