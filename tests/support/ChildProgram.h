#pragma once
// A program run by a test as a user or a desktop would run it: its own arguments and
// environment, standard input empty, its standard output and error kept apart, and killed
// when it outlives its time.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProgram {
public:
	struct Result {
		int status = -1;      // the exit status; -1 when it did not run or was killed
		bool timedOut = false;
		std::string out;
		std::string err;
	};

	// env: "NAME=VALUE" items that replace or add to the test's own environment.
	ChildProgram(const std::vector<std::string>& argv, const std::string& folder = "",
		const std::vector<std::string>& env = {});
	~ChildProgram();
	ChildProgram(const ChildProgram&) = delete;
	ChildProgram& operator=(const ChildProgram&) = delete;

	bool Started() const { return fPid > 0; }
	// Waits for the end, reading meanwhile; kills the program at the time-out (seconds).
	Result Wait(double seconds = 60);

	// Runs and waits.
	static Result Run(const std::vector<std::string>& argv, const std::string& folder = "",
		const std::vector<std::string>& env = {}, double seconds = 60);

private:
	pid_t fPid = -1;
	int fOut = -1;
	int fErr = -1;
	bool fWaited = false;
};
