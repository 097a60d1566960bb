// The real program as a user meets it, timed from outside: started as a process on an X
// display server of its own (Xvfb) with an archive, until its main window shows that the
// listing has ended, paired in the same run with `unzip -v -q ARCHIVE >/dev/null`; and
// started without one, until its window is first painted.
//
// The end is read from the window: the kit publishes the window's status text as the X
// property _KIT_STATUS once the window is painted with it, and the listing's end says
// "N entries, ...". A paint is seen through the DAMAGE extension. The program's processor
// time (all its threads and the children it reaped, unzip among them) and its peak memory
// are read from /proc at that moment; the display server's own processor time meanwhile
// is shown beside them, since painting costs there too.
//
//   bench_outside [listing|startup]... [--rounds N] [--entries N,N...]
//
// By default both, 3 rounds, 100,000 and 1,000,000 entries (BENCH_MAX_ENTRIES limits them).
// VESKZIP_PROGRAM names another program to time.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/archive/BenchSupport.h"
#include "kit/support/QuantityText.h"

extern char** environ;

namespace {

double TicksToSeconds(long long ticks)
{
	static const double perSecond = double(sysconf(_SC_CLK_TCK));
	return double(ticks) / perSecond;
}

// Processor seconds of a live process: its own threads, and the children it has reaped.
double ProcessCpu(pid_t pid)
{
	std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
	// The name may hold blanks and parentheses; the fields follow its last ')'.
	size_t close = text.rfind(')');
	if (close == std::string::npos)
		return -1;
	std::istringstream fields(text.substr(close + 2));
	std::string field;
	long long utime = 0, stime = 0, cutime = 0, cstime = 0;
	// From field 3 (state) on; utime is field 14.
	for (int number = 3; number <= 17 && fields >> field; number++) {
		if (number == 14)
			utime = std::stoll(field);
		else if (number == 15)
			stime = std::stoll(field);
		else if (number == 16)
			cutime = std::stoll(field);
		else if (number == 17)
			cstime = std::stoll(field);
	}
	return TicksToSeconds(utime + stime + cutime + cstime);
}

// A line of /proc/PID/status in bytes ("VmHWM", "VmRSS").
double StatusBytes(pid_t pid, const char* key)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, strlen(key), key) == 0 && line[strlen(key)] == ':')
			return std::stod(line.substr(strlen(key) + 1)) * 1024;
	}
	return -1;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
	const std::string& log)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
		0600);
	posix_spawn_file_actions_adddup2(&actions, 1, 2);
	std::vector<std::string> all;
	for (char** e = environ; *e != nullptr; e++) {
		std::string item = *e;
		std::string name = item.substr(0, item.find('='));
		bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& given) {
			return given.compare(0, name.size() + 1, name + "=") == 0;
		});
		if (!replaced)
			all.push_back(item);
	}
	all.insert(all.end(), env.begin(), env.end());
	std::vector<char*> args, vars;
	for (const std::string& arg : argv)
		args.push_back(const_cast<char*>(arg.c_str()));
	args.push_back(nullptr);
	for (const std::string& var : all)
		vars.push_back(const_cast<char*>(var.c_str()));
	vars.push_back(nullptr);
	pid_t pid = -1;
	if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

// Waits for the child up to the deadline; false if it is still running.
bool WaitFor(pid_t pid, double seconds, int* status)
{
	double until = bench::Now() + seconds;
	for (;;) {
		pid_t done = waitpid(pid, status, WNOHANG);
		if (done == pid)
			return true;
		if (done < 0 && errno != EINTR)
			return true;
		if (bench::Now() >= until)
			return false;
		usleep(2000);
	}
}

// An X display server of our own, and a connection that watches every top-level window.
class Display {
public:
	bool Start()
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			return false;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
		std::vector<std::string> argv{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
			"-nolisten", "tcp", "-noreset"};
		std::vector<char*> args;
		for (std::string& arg : argv)
			args.push_back(arg.data());
		args.push_back(nullptr);
		int spawned = posix_spawnp(&fServer, "Xvfb", &actions, nullptr, args.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		if (spawned != 0) {
			close(fds[0]);
			std::fprintf(stderr, "bench_outside: cannot start Xvfb (scripts/bootstrap installs it)\n");
			return false;
		}
		std::string number;
		char c;
		struct pollfd wait = {fds[0], POLLIN, 0};
		while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
			number += c;
		close(fds[0]);
		if (number.empty())
			return false;
		fName = ":" + number;
		fConnection = xcb_connect(fName.c_str(), nullptr);
		if (xcb_connection_has_error(fConnection))
			return false;
		fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
		const xcb_query_extension_reply_t* damage = xcb_get_extension_data(fConnection,
			&xcb_damage_id);
		if (damage == nullptr || !damage->present)
			return false;
		fDamageEvent = damage->first_event;
		free(xcb_damage_query_version_reply(fConnection,
			xcb_damage_query_version(fConnection, 1, 1), nullptr));
		uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
		xcb_change_window_attributes(fConnection, fRoot, XCB_CW_EVENT_MASK, &mask);
		fStatusAtom = Atom("_KIT_STATUS");
		fProtocols = Atom("WM_PROTOCOLS");
		fDelete = Atom("WM_DELETE_WINDOW");
		xcb_flush(fConnection);
		return true;
	}

	~Display()
	{
		if (fConnection != nullptr)
			xcb_disconnect(fConnection);
		if (fServer > 0) {
			kill(fServer, SIGTERM);
			int status;
			if (!WaitFor(fServer, 5, &status)) {
				kill(fServer, SIGKILL);
				waitpid(fServer, &status, 0);
			}
		}
	}

	const std::string& Name() const { return fName; }
	pid_t ServerPid() const { return fServer; }

	struct Seen {
		double firstPaint = 0;     // seconds since the launch
		double firstPaintRss = 0;  // bytes
		double end = 0;
		double cpu = 0;            // the program's, at the end
		double peak = 0;           // its peak resident bytes, at the end
		std::string status;        // the status that ended the wait
	};

	// Starts the program and watches its windows until ended says yes to a window's status
	// text, or (without ended) until its first paint. The program is then asked to quit.
	std::optional<Seen> Launch(const std::vector<std::string>& argv,
		const std::vector<std::string>& env, const std::string& log,
		const std::function<bool(const std::string&)>& ended, double timeout)
	{
		fWindows.clear();
		Seen seen;
		double start = bench::Now();
		pid_t pid = Spawn(argv, env, log);
		if (pid < 0)
			return std::nullopt;
		xcb_window_t endWindow = XCB_NONE;
		bool done = false;
		int fd = xcb_get_file_descriptor(fConnection);
		while (!done) {
			double left = start + timeout - bench::Now();
			if (left <= 0)
				break;
			while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
				uint8_t type = event->response_type & 0x7f;
				if (type == XCB_CREATE_NOTIFY) {
					auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
					if (created->parent == fRoot)
						Watch(created->window);
					// Set before the watch began?
					if (ended && ReadStatus(created->window, &seen.status)
							&& ended(seen.status)) {
						endWindow = created->window;
					}
				} else if (type == fDamageEvent + XCB_DAMAGE_NOTIFY) {
					if (seen.firstPaint == 0) {
						seen.firstPaint = bench::Now() - start;
						seen.firstPaintRss = StatusBytes(pid, "VmRSS");
						if (!ended)
							done = true;
					}
				} else if (type == XCB_PROPERTY_NOTIFY) {
					auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
					if (ended && changed->atom == fStatusAtom
							&& ReadStatus(changed->window, &seen.status) && ended(seen.status))
						endWindow = changed->window;
				}
				free(event);
				if (endWindow != XCB_NONE && seen.end == 0) {
					seen.end = bench::Now() - start;
					seen.cpu = ProcessCpu(pid);
					seen.peak = StatusBytes(pid, "VmHWM");
					done = true;
				}
			}
			if (done || xcb_connection_has_error(fConnection))
				break;
			int status;
			if (waitpid(pid, &status, WNOHANG) == pid) {
				std::fprintf(stderr, "bench_outside: the program ended early (see %s)\n",
					log.c_str());
				return std::nullopt;
			}
			struct pollfd wait = {fd, POLLIN, 0};
			poll(&wait, 1, int(std::min(left, 0.05) * 1000) + 1);
		}
		Quit(pid, endWindow);
		if (!done)
			return std::nullopt;
		return seen;
	}

private:
	xcb_atom_t Atom(const char* name)
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
			xcb_intern_atom(fConnection, 0, uint16_t(strlen(name)), name), nullptr);
		xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	void Watch(xcb_window_t window)
	{
		uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
		xcb_change_window_attributes(fConnection, window, XCB_CW_EVENT_MASK, &mask);
		xcb_damage_damage_t damage = xcb_generate_id(fConnection);
		xcb_damage_create(fConnection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
		fWindows.push_back(window);
		xcb_flush(fConnection);
	}

	bool ReadStatus(xcb_window_t window, std::string* text)
	{
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, fStatusAtom, XCB_GET_PROPERTY_TYPE_ANY, 0,
				4096), nullptr);
		if (reply == nullptr)
			return false;
		bool found = reply->type != XCB_ATOM_NONE;
		if (found)
			text->assign(static_cast<const char*>(xcb_get_property_value(reply)),
				size_t(xcb_get_property_value_length(reply)));
		free(reply);
		return found;
	}

	// Asks every window of the program to close, as the desktop's close box does; a program
	// that will not end is killed.
	void Quit(pid_t pid, xcb_window_t first)
	{
		std::vector<xcb_window_t> windows = fWindows;
		if (first != XCB_NONE)
			windows.insert(windows.begin(), first);
		for (xcb_window_t window : windows) {
			xcb_client_message_event_t message = {};
			message.response_type = XCB_CLIENT_MESSAGE;
			message.format = 32;
			message.window = window;
			message.type = fProtocols;
			message.data.data32[0] = fDelete;
			message.data.data32[1] = XCB_CURRENT_TIME;
			xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
				reinterpret_cast<const char*>(&message));
		}
		xcb_flush(fConnection);
		int status;
		if (!WaitFor(pid, 20, &status)) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
		}
		// What the windows left in the queue.
		while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection))
			free(event);
	}

	pid_t fServer = -1;
	std::string fName;
	xcb_connection_t* fConnection = nullptr;
	xcb_window_t fRoot = XCB_NONE;
	uint8_t fDamageEvent = 0;
	xcb_atom_t fStatusAtom = XCB_ATOM_NONE;
	xcb_atom_t fProtocols = XCB_ATOM_NONE;
	xcb_atom_t fDelete = XCB_ATOM_NONE;
	std::vector<xcb_window_t> fWindows;
};

// A home of the program's own for one launch: settings, the private temporary folder.
struct Home {
	Home()
	{
		root = bench::MakeTempFolder();
		for (const char* folder : {"/config", "/runtime", "/tmp"})
			mkdir((root + folder).c_str(), 0700);
	}
	~Home() { bench::RemoveTree(root); }

	std::vector<std::string> Environment(const std::string& display) const
	{
		return {"DISPLAY=" + display, "KIT_BACKEND=qt", "QT_QPA_PLATFORM=xcb", "HOME=" + root,
			"XDG_CONFIG_HOME=" + root + "/config", "XDG_RUNTIME_DIR=" + root + "/runtime",
			"TMPDIR=" + root + "/tmp"};
	}

	std::string root;
};

double MiB(double bytes)
{
	return bytes / (1 << 20);
}

std::string Program()
{
	const char* given = getenv("VESKZIP_PROGRAM");
	return given != nullptr && *given != '\0' ? given : std::string(VZ_BINARY_DIR) + "/app/veskzip";
}

std::string Unzip()
{
	const char* given = getenv("VESKZIP_UNZIP");
	return given != nullptr && *given != '\0' ? given : "unzip";
}

bool Listing(Display& display, const std::vector<int>& counts, int rounds)
{
	std::printf("listing from launch to the shown end, against unzip -v -q A >/dev/null "
		"(medians of %d paired rounds)\n", rounds);
	std::printf("%-8s %9s %9s %6s %9s %9s %6s %9s %9s\n", "entries", "window s", "unzip s",
		"wall", "cpu s", "unzip cpu", "cpu", "peak MiB", "Xvfb cpu");
	bool ok = true;
	for (int count : counts) {
		std::string archive = bench::ArchiveOfEntries(count);
		std::string expected = kit::count_text(count) + (count == 1 ? " entry" : " entries");
		auto ended = [&expected](const std::string& status) {
			return status.compare(0, expected.size(), expected) == 0;
		};
		std::vector<double> walls, cpus, peaks, windowWalls, windowCpus, unzipWalls, unzipCpus,
			servers;
		for (int round = 0; round < rounds; round++) {
			// Which runs first alternates, so that a machine growing busier or quieter
			// weighs on both alike.
			bench::Timing raw;
			if (round % 2 == 1)
				raw = bench::TimeRun({Unzip(), "-v", "-q", archive}, bench::Output::kDevNull);
			Home home;
			double serverBefore = ProcessCpu(display.ServerPid());
			std::optional<Display::Seen> seen = display.Launch({Program(), archive},
				home.Environment(display.Name()), home.root + "/log", ended, 600);
			double server = ProcessCpu(display.ServerPid()) - serverBefore;
			if (round % 2 == 0)
				raw = bench::TimeRun({Unzip(), "-v", "-q", archive}, bench::Output::kDevNull);
			if (!seen) {
				std::fprintf(stderr, "bench_outside: no end was shown for %d entries\n", count);
				ok = false;
				break;
			}
			walls.push_back(seen->end / raw.wall);
			cpus.push_back(seen->cpu / raw.cpu);
			peaks.push_back(MiB(seen->peak));
			windowWalls.push_back(seen->end);
			windowCpus.push_back(seen->cpu);
			unzipWalls.push_back(raw.wall);
			unzipCpus.push_back(raw.cpu);
			servers.push_back(server);
			std::printf("  round %d: %.3f s / %.3f s, cpu %.2f s / %.2f s, %.1f MiB, \"%s\"\n",
				round + 1, seen->end, raw.wall, seen->cpu, raw.cpu, MiB(seen->peak),
				seen->status.c_str());
			std::fflush(stdout);
		}
		if (walls.empty())
			continue;
		std::printf("%-8d %9.3f %9.3f %6.2f %9.2f %9.2f %6.2f %9.1f %9.2f\n", count,
			bench::Median(windowWalls), bench::Median(unzipWalls), bench::Median(walls),
			bench::Median(windowCpus), bench::Median(unzipCpus), bench::Median(cpus),
			*std::max_element(peaks.begin(), peaks.end()), bench::Median(servers));
		std::fflush(stdout);
	}
	return ok;
}

bool StartUp(Display& display, int rounds)
{
	std::vector<double> times, memory;
	for (int round = 0; round < rounds; round++) {
		Home home;
		std::optional<Display::Seen> seen = display.Launch({Program()},
			home.Environment(display.Name()), home.root + "/log", nullptr, 60);
		if (!seen) {
			std::fprintf(stderr, "bench_outside: the window was never painted\n");
			return false;
		}
		times.push_back(seen->firstPaint);
		memory.push_back(MiB(seen->firstPaintRss));
	}
	std::printf("start-up to the first painted window: %.3f s, %.1f MiB resident "
		"(medians of %d)\n", bench::Median(times), bench::Median(memory), rounds);
	return true;
}

}

int main(int argc, char** argv)
{
	bool listing = false, startup = false;
	int rounds = 3;
	std::vector<int> counts{100000, 1000000};
	for (int i = 1; i < argc; i++) {
		std::string arg = argv[i];
		if (arg == "listing") {
			listing = true;
		} else if (arg == "startup") {
			startup = true;
		} else if (arg == "--rounds" && i + 1 < argc) {
			rounds = std::max(1, atoi(argv[++i]));
		} else if (arg == "--entries" && i + 1 < argc) {
			counts.clear();
			std::stringstream list(argv[++i]);
			for (std::string item; std::getline(list, item, ',');)
				counts.push_back(atoi(item.c_str()));
		} else {
			std::fprintf(stderr, "usage: bench_outside [listing|startup]... [--rounds N] "
				"[--entries N,N...]\n");
			return 2;
		}
	}
	if (!listing && !startup)
		listing = startup = true;
	if (const char* limit = getenv("BENCH_MAX_ENTRIES"))
		std::erase_if(counts, [max = atoi(limit)](int count) { return count > max; });
	Display display;
	if (!display.Start()) {
		std::fprintf(stderr, "bench_outside: no X display server with DAMAGE could be started\n");
		return 1;
	}
	bool ok = true;
	if (startup)
		ok = StartUp(display, std::max(rounds, 5)) && ok;
	if (listing)
		ok = Listing(display, counts, rounds) && ok;
	return ok ? 0 : 1;
}
