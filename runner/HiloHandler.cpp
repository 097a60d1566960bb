#include "runner/HiloHandler.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

#include "runner/LineCutter.h"

namespace {

// An error line is kept in this many bytes, terminator included.
constexpr int kLineBuffer = 4096;
// An error line is cut once it grows past this many bytes.
constexpr int kErrorLineCut = 4000;
// How long, in microseconds, the output reader lets a child write after a read that found
// less than it had room for.
constexpr long kPauseForMore = 200;
// How long an answer waits for the child to turn its terminal's echo off.
constexpr bigtime_t kEchoOffWait = 5'000'000;

}

HiloHandler::HiloHandler(int capacity, BHandler* target, long outCode, long errCode)
	: BLooper("HiloHandler", B_NORMAL_PRIORITY, 100),
	  target(target),
	  args(size_t(capacity > 0 ? capacity : 0) + 1),
	  argCapacity(capacity),
	  outCode(uint32(outCode)),
	  errCode(uint32(errCode))
{
	Run();
}

HiloHandler::~HiloHandler()
{
	CloseOnce(outFd);
	CloseOnce(inFd);
	CloseOnce(errFd);
	CloseOnce(masterFd);
	CloseOnce(slaveFd);
	CloseOnce(wakeFd);
}

void HiloHandler::MessageReceived(BMessage*)
{
}

void HiloHandler::PonEjecutable(const char* path)
{
	args[0] = path ? path : "";
	if (argCount == 0)
		argCount = 1;
}

int HiloHandler::AddArgumento(const char* argument)
{
	if (argCount <= 0 || argument == nullptr)
		return -1;
	// The vector grows past its capacity rather than refusing: callers size it, but a long
	// list of names must never be silently cut.
	if (size_t(argCount) >= args.size())
		args.resize(size_t(argCount) + 1);
	args[size_t(argCount)] = argument;
	return ++argCount;
}

void HiloHandler::BorraArgumentos()
{
	if (argCount <= 0)
		return;
	for (int32 i = 1; i < argCount; i++)
		args[size_t(i)].clear();
	argCount = 1;
}

const char* HiloHandler::ArgumentAt(int32 index) const
{
	if (index < 0 || index >= argCount)
		return nullptr;
	return args[size_t(index)].c_str();
}

thread_id HiloHandler::Ejecuta()
{
	if (argCount <= 0) {
		errno = EINVAL;
		perror("no hay argumentos que ejecutar");
		return -1;
	}
	std::vector<char*> argv;
	for (int32 i = 0; i < argCount; i++)
		argv.push_back(args[size_t(i)].data());
	argv.push_back(nullptr);
	long child = -1;
	// With the input ended at the start there is no write end to return: the child tells.
	if (ExecControlled(argv.data(), argCount, &child) < 0 && child < 0) {
		printf("fileDesc[0] no valido\n");
		fflush(stdout);
		return -1;
	}
	// Known before either reader starts, so that whoever a reader tells can name the child.
	childThread = thread_id(child);

	outReader = spawn_thread(readOutHiloLanzado, "Outlector", B_NORMAL_PRIORITY, this);
	if (outReader < 0) {
		perror("error spawning readOutHiloLanzado");
		return -1;
	}
	errReader = spawn_thread(readErrHiloLanzado, "Errlector", B_NORMAL_PRIORITY, this);
	if (errReader < 0) {
		perror("error spawning readErrHiloLanzado");
		return -1;
	}
	if (useTerminal) {
		ttyReader = spawn_thread(readTtyHiloLanzado, "Ttylector", B_NORMAL_PRIORITY, this);
		if (ttyReader < 0 || resume_thread(ttyReader) != B_OK) {
			perror("error spawning readTtyHiloLanzado");
			EndTerminal();
		}
	}
	if (resume_thread(outReader) != B_OK) {
		perror("error resuming readOutHiloLanzado");
		return -1;
	}
	if (resume_thread(errReader) != B_OK) {
		perror("error resuming readErrHiloLanzado");
		return -1;
	}
	return childThread;
}

int HiloHandler::ExecControlled(char** arguments, int, long* child)
{
	int inPipe[2], outPipe[2], errPipe[2];
	// Every end is close-on-exec; the child gets its three through the spawn's descriptor
	// actions, so the parent's own 0, 1 and 2 are never touched.
	if (pipe2(inPipe, O_CLOEXEC) < 0) {
		perror("Error: pipe2\n");
		return -1;
	}
	if (pipe2(outPipe, O_CLOEXEC) < 0) {
		perror("Error: pipe1\n");
		close(inPipe[0]);
		close(inPipe[1]);
		return -1;
	}
	if (pipe2(errPipe, O_CLOEXEC) < 0) {
		perror("Error: pipe3\n");
		for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
			close(fd);
		return -1;
	}

	if (useTerminal && !OpenTerminal()) {
		perror("Error: pseudo-terminal");
		for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
			close(fd);
		return -1;
	}
	// The child dies with the program, so that no unzip goes on writing after a crash.
	child_start start;
	start.workingDirectory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
	start.workingFolder = workingFolder;
	start.controllingTerminal = slaveFd;
	thread_id spawned = spawn_child(arguments, nullptr, inPipe[0], outPipe[1], errPipe[1],
		start);
	// Only the child may hold these ends, so the readers see end of stream once it is gone.
	close(inPipe[0]);
	close(outPipe[1]);
	close(errPipe[1]);
	if (spawned < 0) {
		fprintf(stderr, "can't execute zip program\n");
		for (int fd : {inPipe[1], outPipe[0], errPipe[0]})
			close(fd);
		CloseTerminal();
		return -1;
	}
	if (child)
		*child = spawned;
	if (endInput) {
		close(inPipe[1]);
		inPipe[1] = -1;
	}
	std::lock_guard lock(fFdMutex);
	outFd = outPipe[0];
	inFd = inPipe[1];
	errFd = errPipe[0];
	return inFd;
}

void HiloHandler::Escribe()
{
	int fd = TakeFd(inFd);
	if (fd < 0)
		return;
	FILE* stream = fdopen(fd, "w");
	if (stream == nullptr) {
		close(fd);
		return;
	}
	fputc('y', stream);
	fflush(stream);
	fclose(stream);
}

status_t HiloHandler::readOutHiloLanzado(void* runner)
{
	static_cast<HiloHandler*>(runner)->startOutReader();
	return 1;
}

status_t HiloHandler::readErrHiloLanzado(void* runner)
{
	static_cast<HiloHandler*>(runner)->startErrReader();
	return 1;
}

status_t HiloHandler::readTtyHiloLanzado(void* runner)
{
	static_cast<HiloHandler*>(runner)->startTtyReader();
	return 1;
}

bool HiloHandler::OpenTerminal()
{
	int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
	if (master < 0)
		return false;
	char name[128];
	int slave = -1;
	if (grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0)
		slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
	int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	struct termios modes;
	if (slave < 0 || wake < 0 || tcgetattr(slave, &modes) != 0) {
		for (int fd : {master, slave, wake})
			if (fd >= 0)
				close(fd);
		return false;
	}
	// Echo stays on until the child turns it off to read a secret: that is how Answer knows
	// the child is ready for it.
	modes.c_lflag |= ECHO;
	tcsetattr(slave, TCSANOW, &modes);
	fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
	std::lock_guard lock(fFdMutex);
	masterFd = master;
	slaveFd = slave;
	wakeFd = wake;
	return true;
}

void HiloHandler::CloseTerminal()
{
	std::lock_guard lock(fFdMutex);
	CloseOnce(masterFd);
	CloseOnce(slaveFd);
	CloseOnce(wakeFd);
}

bool HiloHandler::HasTerminal()
{
	std::lock_guard lock(fFdMutex);
	return masterFd >= 0;
}

status_t HiloHandler::Answer(const SecretBuffer& secret)
{
	int master, slave;
	{
		std::lock_guard lock(fFdMutex);
		master = masterFd;
		slave = slaveFd;
	}
	if (master < 0 || slave < 0)
		return B_ERROR;
	// zip and unzip print their question, then turn echo off with TCSAFLUSH, which throws
	// away whatever was typed before: the answer waits for echo to go off. A child that
	// reads with echo on would show the secret back; it gets no answer.
	bigtime_t until = system_time() + kEchoOffWait;
	for (;;) {
		struct termios modes;
		if (tcgetattr(slave, &modes) != 0)
			return B_ERROR;
		if ((modes.c_lflag & ECHO) == 0)
			break;
		if (system_time() >= until)
			return B_TIMED_OUT;
		snooze(500);
	}
	std::lock_guard lock(fFdMutex);
	if (masterFd != master)
		return B_ERROR;
	// One write, so that the child reads the whole line at once; no copy of the secret.
	char newline = '\n';
	struct iovec parts[2] = {
		{const_cast<char*>(secret.Data() ? secret.Data() : ""), secret.Size()},
		{&newline, 1},
	};
	size_t total = secret.Size() + 1;
	ssize_t written = writev(masterFd, parts, 2);
	return written == ssize_t(total) ? B_OK : B_ERROR;
}

void HiloHandler::EndTerminal()
{
	std::lock_guard lock(fFdMutex);
	// The child's end stays open here until Delete, but closing the controlling end alone
	// hangs the terminal up.
	CloseOnce(masterFd);
	if (wakeFd >= 0) {
		uint64 one = 1;
		ssize_t ignored = write(wakeFd, &one, sizeof one);
		(void)ignored;
	}
}

void HiloHandler::startTtyReader()
{
	char line[kLineBuffer];
	char block[kLineBuffer];
	BMessage message;
	int i = 0;
	for (;;) {
		int master, wake;
		{
			std::lock_guard lock(fFdMutex);
			master = masterFd;
			wake = wakeFd;
		}
		if (master < 0 || wake < 0)
			break;
		// The wake descriptor stays readable once written: whatever master's number has
		// become meanwhile, the poll returns and the check above ends the reader.
		struct pollfd fds[2] = {{master, POLLIN, 0}, {wake, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0 && errno != EINTR)
			break;
		// Woken to end: what the child wrote last is read first.
		bool ending = fds[1].revents != 0;
		ssize_t got;
		{
			std::lock_guard lock(fFdMutex);
			if (masterFd != master)
				break;
			got = read(master, block, sizeof(block));
		}
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0 && errno == EAGAIN && !ending)
			continue;
		if (got <= 0)
			break;
		for (ssize_t at = 0; at < got; at++) {
			line[i] = block[at];
			line[i + 1] = '\0';
			if (ttyCode != 0)
				Deliver(&message, ttyCode, line);
			if (line[i] == '\n' || i > kErrorLineCut)
				i = 0;
			else
				i++;
		}
	}
}

void HiloHandler::startOutReader()
{
	int fd = TakeFd(outFd);
	if (fd < 0)
		return;
	LineCutter cutter;
	BMessage message;
	bool ended = false;
	for (;;) {
		size_t room;
		char* space = cutter.Space(&room);
		ssize_t got = read(fd, space, room);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			ended = got == 0;
			break;
		}
		cutter.Filled(size_t(got));
		while (const char* piece = cutter.Next())
			Deliver(&message, outCode, piece);
		// unzip writes each listing line in three writes: a reader that reads again at once
		// wakes for every one of them, and each wake-up costs more than the line.
		if (size_t(got) < room)
			PauseForMore();
	}
	// A line the stream ended in without its newline; a failed read drops it, as a buffered
	// line reader does.
	if (ended)
		if (const char* rest = cutter.Rest())
			Deliver(&message, outCode, rest);
	close(fd);
}

void HiloHandler::startErrReader()
{
	char line[kLineBuffer];
	char block[kLineBuffer];
	BMessage message;
	int i = 0;
	for (;;) {
		ssize_t got = read(errFd, block, sizeof(block));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			break;
		// Every byte is its own message with the line so far, whatever one read brought.
		for (ssize_t at = 0; at < got; at++) {
			line[i] = block[at];
			line[i + 1] = '\0';
			Deliver(&message, errCode, line);
			if (line[i] == '\n' || i > kErrorLineCut)
				i = 0;
			else
				i++;
		}
	}
	{
		std::lock_guard lock(fFdMutex);
		CloseOnce(errFd);
	}
	// The child's standard input ends with its error stream.
	int in = TakeFd(inFd);
	if (in >= 0)
		close(in);
}

void HiloHandler::Deliver(BMessage* message, uint32 code, const char* text)
{
	message->what = code;
	message->AddString("linea", text);
	DispatchMessage(message, target);
	// Ended as destroying it would end it, but its block is kept for the next text.
	message->Recycle();
}

void HiloHandler::PauseForMore()
{
	struct timespec moment = {0, kPauseForMore * 1000};
	nanosleep(&moment, nullptr);
}

void HiloHandler::Delete()
{
	if (outReader >= 0)
		wait_for_thread(outReader, nullptr);
	if (errReader >= 0)
		wait_for_thread(errReader, nullptr);
	// The child is gone: the terminal's reader takes what is left on it, then ends.
	{
		std::lock_guard lock(fFdMutex);
		if (wakeFd >= 0) {
			uint64 one = 1;
			ssize_t ignored = write(wakeFd, &one, sizeof one);
			(void)ignored;
		}
	}
	if (ttyReader >= 0)
		wait_for_thread(ttyReader, nullptr);
	CloseTerminal();
	{
		std::lock_guard lock(fFdMutex);
		CloseOnce(outFd);
		CloseOnce(inFd);
		CloseOnce(errFd);
	}
	args.clear();
	argCount = 0;
	Lock();
	Quit();
}

void HiloHandler::CloseOnce(int& fd)
{
	if (fd >= 0) {
		close(fd);
		fd = -1;
	}
}

int HiloHandler::TakeFd(int& fd)
{
	std::lock_guard lock(fFdMutex);
	int taken = fd;
	fd = -1;
	return taken;
}
