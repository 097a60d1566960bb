#pragma once
// Starting a child process from the one thread of the kit that lives as long as the program.
// Internal to the kernel kit; spawn_child (OS.h) is the interface.
//
// A child's parent-death signal fires when the thread that made it ends, not the process: a
// child made on an operation thread would die with that thread. Every child is therefore
// made on the kit's spawning thread, which is started on first use, holds every signal
// blocked and never ends; the caller waits for it while the child starts.

#include <sys/types.h>

namespace kit {

struct ChildPlan {
	// Tried in order until one runs; what the child runs and the environment it gets.
	const char* const* programs = nullptr;
	const char* const* argv = nullptr;
	const char* const* envp = nullptr;
	int streams[3] = {-1, -1, -1};
	const char* workingDirectory = nullptr;
	int workingFolder = -1;
	bool endsWithProgram = true;
	int controllingTerminal = -1;
};

// Starts the child as the plan says, from the spawning thread. Returns its pid, or the
// negative errno of what failed (in this process or in the child before its program ran).
// *pidfd receives a close-on-exec pidfd, or -1 when the kernel gives none.
pid_t start_child(const ChildPlan& plan, int* pidfd);

}
