// Starts `sleep 300` through spawn_child from a kit thread that ends right after, prints the
// sleep's pid and waits to be killed. With "outlives" the child is started as a helper that
// is meant to outlive the program.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "kit/kernel/OS.h"

namespace {

bool gOutlives = false;
pid_t gChild = -1;

status_t start_sleep(void*)
{
	int null = open("/dev/null", O_RDWR | O_CLOEXEC);
	int fd = fcntl(null, F_DUPFD_CLOEXEC, 3);
	const char* argv[] = {"sleep", "300", nullptr};
	child_start start;
	start.endsWithProgram = !gOutlives;
	thread_id child = spawn_child(argv, nullptr, fd, fd, fd, start);
	thread_info info;
	if (child >= 0 && get_thread_info(child, &info) == B_OK)
		gChild = info.pid;
	close(fd);
	close(null);
	return B_OK;
}

}

int main(int argc, char** argv)
{
	gOutlives = argc > 1 && strcmp(argv[1], "outlives") == 0;
	thread_id starter = spawn_thread(start_sleep, "starter", B_NORMAL_PRIORITY, nullptr);
	resume_thread(starter);
	wait_for_thread(starter, nullptr);
	printf("%d\n", int(gChild));
	fflush(stdout);
	for (;;)
		pause();
}
