// Takes a pseudo terminal as its controlling terminal, then runs a child through a runner and
// prints what the child saw of terminals and process groups.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "kit/app/Handler.h"
#include "kit/app/Message.h"
#include "runner/HiloHandler.h"

namespace {

class Printer : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		printf("child: %s", message->GetString("linea", ""));
	}
};

}

// With an archive and a folder as arguments, it also extracts that archive, which holds an
// encrypted entry, and prints unzip's exit status.
int main(int argc, char** argv)
{
	setsid();
	int master = posix_openpt(O_RDWR | O_NOCTTY);
	if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
		return 1;
	int slave = open(ptsname(master), O_RDWR);
	if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0)
		return 1;
	int tty = open("/dev/tty", O_RDWR);
	printf("probe %s\n", tty >= 0 ? "has a terminal" : "has no terminal");
	if (tty >= 0)
		close(tty);
	fflush(stdout);

	Printer printer;
	auto* runner = new HiloHandler(2, &printer, 1, 2);
	runner->PonEjecutable("/bin/sh");
	runner->AddArgumento("-c");
	runner->AddArgumento(
		"if (exec 3</dev/tty) 2>/dev/null; then echo has a terminal; else echo no terminal; fi;"
		"set -- $(cut -d' ' -f1,5 /proc/$$/stat);"
		"[ \"$1\" = \"$2\" ] && echo leads its group || echo not a group leader");
	thread_id child = runner->Ejecuta();
	if (child >= 0)
		wait_for_thread(child, nullptr);
	runner->Delete();

	if (argc == 3) {
		auto* unzip = new HiloHandler(5, &printer, 1, 2);
		unzip->PonEjecutable("unzip");
		const char* arguments[] = {"-o", argv[1], "-d", argv[2]};
		for (const char* arg : arguments)
			unzip->AddArgumento(arg);
		status_t status = -1;
		if (unzip->Ejecuta() >= 0)
			wait_for_thread(unzip->getZipHilo(), &status);
		unzip->Delete();
		printf("unzip status %d\n", int(status));
	}
	fflush(stdout);
	return 0;
}
