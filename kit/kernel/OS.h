#pragma once
// Threads and child processes in one id space. A thread is created suspended and runs once
// resumed; a child process runs at once. wait_for_thread and kill_thread accept either.
// wait_for_thread returns once nothing of the thread runs any more, its thread-local
// destructors included, or once the child has been reaped. An ended thread or child keeps no
// descriptor, however long its exit value is kept.
//
// kill_thread on an in-process thread is cooperative: the thread is marked and woken, and the
// kit call it is blocked in (or the next one it makes) unwinds it to its entry point with its
// destructors run. Only threads started by spawn_thread can be killed. kill_thread on a child
// process ends its whole process group, and only while the child has not been reaped.

#include <sys/types.h>

#include "kit/support/SupportDefs.h"

typedef status_t (*thread_func)(void* data);

enum {
	B_OS_NAME_LENGTH = 32,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
};

enum thread_state {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
};

struct thread_info {
	thread_id thread = -1;
	char name[B_OS_NAME_LENGTH] = {};
	int32 priority = 0;
	thread_state state = B_THREAD_READY;
	bool is_process = false;
	pid_t pid = 0;
};

// Flags of the _etc calls.
enum : uint32 {
	B_RELATIVE_TIMEOUT = 0x8,
	B_ABSOLUTE_TIMEOUT = 0x10,
};

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t wait_for_thread_etc(thread_id thread, uint32 flags, bigtime_t timeout,
	status_t* exitValue);
status_t kill_thread(thread_id thread);
status_t rename_thread(thread_id thread, const char* name);
status_t set_thread_priority(thread_id thread, int32 priority);
// The first living thread of that name; the calling thread's own id for NULL.
thread_id find_thread(const char* name);
status_t get_thread_info(thread_id thread, thread_info* info);
// Walks every living thread and child: start with *cookie = 0.
status_t get_next_thread_info(int32* cookie, thread_info* info);
// Sleeps; a killed thread unwinds from here.
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time);
// Whether the calling thread has been asked to end; unwinds it if so.
void check_thread_killed();

// Semaphores, counted; acquiring is a kit wait and so unwinds a killed thread.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

// How spawn_child starts a child, beyond its three standard streams.
struct child_start {
	// The folder the child starts in; the program's own when null.
	const char* workingDirectory = nullptr;
	// A descriptor of the folder the child starts in, for a folder whose path may no longer
	// lead to it; used instead of workingDirectory when not -1.
	int workingFolder = -1;
	// The child is killed when the program ends, however it ends (its parent-death signal
	// comes from a thread of the kit that lives as long as the program, so the end of the
	// thread that started the child does not count), and what it leaves in its process
	// group is killed at its own end. Off for a helper meant to outlive the program.
	bool endsWithProgram = true;
	// A terminal descriptor (above 2) that the child takes as its controlling terminal once
	// it leads its new session; -1 for none.
	int controllingTerminal = -1;
};

// Starts a program as a child process whose standard input, output and error are the given
// descriptors and which inherits no other descriptor. The child leads a new session (so it has
// a process group of its own and, unless given one, no controlling terminal) and gets the
// given environment, or the process's own for NULL. A program name without a slash is looked
// up on PATH. Returns the child's id, or a negative status when it could not be started.
thread_id spawn_child(const char* const* argv, const char* const* envp, int stdinFd,
	int stdoutFd, int stderrFd, const child_start& start);
// The same, ending with the program, in workingDirectory when one is given.
thread_id spawn_child(const char* const* argv, const char* const* envp, int stdinFd,
	int stdoutFd, int stderrFd, const char* workingDirectory = nullptr);
