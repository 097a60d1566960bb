#include "tests/archive/RealZip.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

extern char** environ;

std::vector<std::string> TreeOf(const std::string& root)
{
	std::vector<std::string> out;
	for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
		std::string relative = entry.path().string().substr(root.size() + 1);
		out.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
	}
	std::sort(out.begin(), out.end());
	return out;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& folder,
	std::string* output)
{
	int pipeFds[2];
	if (pipe2(pipeFds, O_CLOEXEC) != 0)
		return -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
	std::vector<char*> args;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	pid_t pid;
	int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(pipeFds[1]);
	std::string text;
	char buffer[4096];
	for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
		text.append(buffer, size_t(got));
	close(pipeFds[0]);
	if (output)
		*output = text;
	if (error != 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries)
{
	std::vector<std::string> argv{"zip", "-q", archive, "--"};
	if (!directoryEntries)
		argv.insert(argv.begin() + 2, "-D");
	argv.insert(argv.end(), names.begin(), names.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, folder, &output), 0) << output;
}

std::vector<std::string> EntriesOf(const std::string& archive)
{
	std::string output;
	RunProgram({"unzip", "-Z1", archive}, "/", &output);
	std::vector<std::string> names;
	std::istringstream in(output);
	for (std::string line; std::getline(in, line);)
		names.push_back(line);
	std::sort(names.begin(), names.end());
	return names;
}
