#include "bench/archive/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

size_t ResidentBytes()
{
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

double TimeRaw(const std::vector<std::string>& argv)
{
	double start = Now();
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0)
		return -1;
	pid_t pid = Spawn(argv, "", fds[1]);
	close(fds[1]);
	char buffer[65536];
	while (read(fds[0], buffer, sizeof buffer) > 0) {
	}
	close(fds[0]);
	int status;
	waitpid(pid, &status, 0);
	return Now() - start;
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
		snprintf(dir, sizeof dir, "d%04d", i / 1000);
		snprintf(name, sizeof name, "%s/entry-%07d.txt", dir, i);
		if (i % 1000 == 0)
			std::filesystem::create_directory(source + "/" + dir);
		std::ofstream(source + "/" + name) << i;
		list << name << "\n";
	}
	list.close();
	std::fprintf(stderr, "(making %s)\n", archive.c_str());
	harness::RunProgram({"sh", "-c", "zip -q -D -@ \"$0\" < .list", archive + ".tmp"}, source);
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
	std::string pattern = DataFolder() + "/run-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		return "";
	return pattern;
}

}
