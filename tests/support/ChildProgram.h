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

// The command line that runs a shell script on a virtual display of its own: Xvfb picks a free
// display and says which once it listens (so that tests starting displays at once never race
// for one), the script runs with DISPLAY set and the arguments given, and the display ends
// with it. The exit status is the script's. Needs Xvfb and xdotool.
std::vector<std::string> OnVirtualDisplay(const std::string& script,
	const std::vector<std::string>& arguments = {});
