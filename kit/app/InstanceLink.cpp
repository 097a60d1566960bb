#include "kit/app/InstanceLink.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/kernel/Descriptor.h"
#include "kit/kernel/KillableWait.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageDefs.h"

namespace {

using kit::Descriptor;

constexpr char kTaken = 'Y';
constexpr char kRefused = 'N';
// How long a launch waits for the instance: to take its connection, then to answer.
constexpr int kConnectSeconds = 10;
constexpr int kAnswerSeconds = 30;
// Tries of a launch whose instance ended while it was being asked.
constexpr int kLaunchTries = 3;

struct LinkFiles {
	std::string socket;
	std::string lock;
};

// "application/x-vnd.veskware-veskZip" becomes "application_x-vnd.veskware-veskZip".
std::string file_name_for(const char* signature)
{
	std::string name;
	for (const char* c = signature; *c != '\0'; c++) {
		bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')
			|| (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '+';
		name += plain ? *c : '_';
	}
	return name;
}

status_t link_files(const char* signature, LinkFiles* files)
{
	if (signature == nullptr || *signature == '\0')
		return B_BAD_VALUE;
	BPath temp;
	if (status_t status = find_directory(B_COMMON_TEMP_DIRECTORY, &temp); status != B_OK)
		return status;
	std::string base = std::string(temp.Path()) + "/" + file_name_for(signature);
	files->socket = base + ".socket";
	files->lock = base + ".lock";
	return files->socket.size() < sizeof(sockaddr_un::sun_path) ? B_OK : B_NAME_TOO_LONG;
}

sockaddr_un address_of(const std::string& path)
{
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	memcpy(address.sun_path, path.c_str(), path.size() + 1);
	return address;
}


// Held while a launch decides between handing over and becoming the instance, and while
// the instance removes its socket, so that no two launches both become the instance.
class LinkLock {
public:
	explicit LinkLock(const std::string& path)
		: fFd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
	{
		while (fFd.Get() >= 0 && flock(fFd.Get(), LOCK_EX) != 0) {
			if (errno != EINTR)
				fFd.Reset();
		}
	}
	bool Held() const { return fFd.Get() >= 0; }
	void Release() { fFd.Reset(); }

private:
	Descriptor fFd;
};

bool peer_is_own_user(int fd)
{
	ucred credentials{};
	socklen_t length = sizeof credentials;
	return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0
		&& length == sizeof credentials && credentials.uid == geteuid();
}

bool send_all(int fd, const std::string& data)
{
	for (size_t done = 0; done < data.size();) {
		ssize_t sent = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent <= 0)
			return false;
		done += size_t(sent);
	}
	return true;
}

// The paths of a request, or nullopt when it breaks a rule.
std::optional<std::vector<std::string>> parse_request(const std::string& request)
{
	std::vector<std::string> paths;
	if (request.empty())
		return paths;
	if (request.back() != '\0')
		return std::nullopt;
	for (size_t start = 0; start < request.size();) {
		size_t end = request.find('\0', start);
		std::string path = request.substr(start, end - start);
		if (path.empty() || path[0] != '/' || path.size() >= B_PATH_NAME_LENGTH)
			return std::nullopt;
		paths.push_back(std::move(path));
		start = end + 1;
	}
	return paths;
}

// The listening side, from the launch that made this process the instance until its
// application's loop ends.
struct Claim {
	std::string signature;
	LinkFiles files;
	Descriptor socket;
	ino_t inode = 0;  // of the socket's file, so that only our own is ever removed
	BMessenger application;
	thread_id server = -1;

	// Under the lock, so that a launch deciding meanwhile finds the instance or nothing.
	void RemoveSocket() const
	{
		LinkLock lock(files.lock);
		struct stat st;
		if (lstat(files.socket.c_str(), &st) == 0 && st.st_ino == inode)
			unlink(files.socket.c_str());
	}
};

std::mutex gClaimMutex;
std::unique_ptr<Claim> gClaim;

// A process that claimed the link and ends without running its application, or leaves
// while it runs, removes its socket all the same.
struct RemoveAtExit {
	~RemoveAtExit()
	{
		std::lock_guard lock(gClaimMutex);
		if (!gClaim)
			return;
		gClaim->RemoveSocket();
		// A server still running may touch the claim until the process is gone.
		if (gClaim->server >= 0)
			(void)gClaim.release();
	}
} gRemoveAtExit;

char answer_request(const std::string& request, const BMessenger& application)
{
	std::optional<std::vector<std::string>> paths = parse_request(request);
	if (!paths)
		return kRefused;
	BMessage message(kit::kBringToFront);
	if (!paths->empty()) {
		message = kit::launch_refs(*paths);
		type_code type;
		int32 count = 0;
		// A path whose folder is gone by now is refused with the rest.
		if (message.GetInfo("refs", &type, &count) != B_OK || size_t(count) != paths->size())
			return kRefused;
	}
	BHandler* noReplies = nullptr;
	return application.SendMessage(&message, noReplies, kit::kLinkRequestTime) == B_OK
		? kTaken : kRefused;
}

// One launch's connection: its request so far, and until when it may send the rest.
struct Peer {
	Descriptor fd;
	std::string request;
	bigtime_t deadline;
};

// How many launches are read at once; more wait in the socket's queue.
constexpr size_t kMaxPeers = 32;

// Reads what the peer sent; true once its request is complete (the peer shut its side), or
// it broke the rules (answered already), or went away, so that it is done with.
bool read_peer(Peer& peer, const BMessenger& application)
{
	char buffer[4096];
	for (;;) {
		ssize_t got = read(peer.fd.Get(), buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return errno != EAGAIN;
		if (got == 0)
			break;
		if (peer.request.size() + size_t(got) > kit::kMaxLinkRequest) {
			send(peer.fd.Get(), &kRefused, 1, MSG_NOSIGNAL);
			return true;
		}
		peer.request.append(buffer, size_t(got));
	}
	char answer = answer_request(peer.request, application);
	send(peer.fd.Get(), &answer, 1, MSG_NOSIGNAL);
	return true;
}

// Runs until stop_instance_link kills it. Every launch is read as its bytes come, so that one
// that says nothing holds up no other; one that says nothing in time gets no answer.
status_t serve_link(void* data)
{
	auto* claim = static_cast<Claim*>(data);
	Descriptor events(epoll_create1(EPOLL_CLOEXEC));
	int listening = claim->socket.Get();
	fcntl(listening, F_SETFL, fcntl(listening, F_GETFL) | O_NONBLOCK);
	epoll_event watch{};
	watch.events = EPOLLIN;
	watch.data.fd = listening;
	if (events.Get() < 0 || epoll_ctl(events.Get(), EPOLL_CTL_ADD, listening, &watch) != 0)
		return B_ERROR;
	std::map<int, std::unique_ptr<Peer>> peers;
	bool accepting = true;
	for (;;) {
		bigtime_t deadline = B_INFINITE_TIMEOUT;
		for (const auto& [fd, peer] : peers)
			deadline = std::min(deadline, peer->deadline);
		if (kit::killable_poll(events.Get(), POLLIN, deadline) < 0)
			return B_ERROR;
		epoll_event ready[16];
		int count = epoll_wait(events.Get(), ready, 16, 0);
		for (int i = 0; i < count; i++) {
			int fd = ready[i].data.fd;
			if (fd == listening) {
				Descriptor peer(accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
				if (peer.Get() < 0) {
					// Out of descriptors, the connection stays queued; give others time to close.
					if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
						snooze(100000);
					continue;
				}
				if (!peer_is_own_user(peer.Get()))
					continue;
				epoll_event in{};
				in.events = EPOLLIN | EPOLLRDHUP;
				in.data.fd = peer.Get();
				if (epoll_ctl(events.Get(), EPOLL_CTL_ADD, peer.Get(), &in) != 0)
					continue;
				int key = peer.Get();
				auto reading = std::make_unique<Peer>();
				reading->fd.Reset(peer.Release());
				reading->deadline = system_time() + kit::kLinkRequestTime;
				peers.emplace(key, std::move(reading));
				continue;
			}
			auto it = peers.find(fd);
			if (it != peers.end() && read_peer(*it->second, claim->application)) {
				epoll_ctl(events.Get(), EPOLL_CTL_DEL, fd, nullptr);
				peers.erase(it);
			}
		}
		bigtime_t now = system_time();
		for (auto it = peers.begin(); it != peers.end();) {
			if (it->second->deadline <= now) {
				epoll_ctl(events.Get(), EPOLL_CTL_DEL, it->first, nullptr);
				it = peers.erase(it);
			} else {
				++it;
			}
		}
		// Full: the next launches wait in the socket's queue until one is done.
		bool room = peers.size() < kMaxPeers;
		if (room != accepting) {
			accepting = room;
			watch.events = room ? uint32_t(EPOLLIN) : 0;
			epoll_ctl(events.Get(), EPOLL_CTL_MOD, listening, &watch);
		}
	}
}

// Binds and listens; the caller holds the lock. 0, or the errno of the failure.
int claim_link(const char* signature, const LinkFiles& files)
{
	auto claim = std::make_unique<Claim>();
	claim->signature = signature;
	claim->files = files;
	claim->socket.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	sockaddr_un address = address_of(files.socket);
	struct stat st;
	if (claim->socket.Get() < 0
		|| bind(claim->socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
		|| lstat(files.socket.c_str(), &st) != 0)
		return errno;
	claim->inode = st.st_ino;
	if (listen(claim->socket.Get(), SOMAXCONN) != 0) {
		int error = errno;
		unlink(files.socket.c_str());
		return error;
	}
	std::lock_guard lock(gClaimMutex);
	gClaim = std::move(claim);
	return 0;
}

enum class Handed { kTaken, kRefused, kNoAnswer, kGone, kForeign };

Handed send_paths(int fd, const std::string& request)
{
	if (!peer_is_own_user(fd))
		return Handed::kForeign;
	// The instance answers before it closes, even one that stops reading early.
	if ((!send_all(fd, request) || shutdown(fd, SHUT_WR) != 0) && errno == EAGAIN)
		return Handed::kNoAnswer;
	char answer = 0;
	for (;;) {
		ssize_t got = recv(fd, &answer, 1, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got == 1)
			return answer == kTaken ? Handed::kTaken : Handed::kRefused;
		// The instance ended with the request still queued: it never saw it.
		return got < 0 && errno == EAGAIN ? Handed::kNoAnswer : Handed::kGone;
	}
}

// 0 and the connected socket, or the errno of the attempt.
int connect_link(const std::string& path, Descriptor* connected)
{
	Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (fd.Get() < 0)
		return errno;
	timeval connectTime{kConnectSeconds, 0};
	timeval answerTime{kAnswerSeconds, 0};
	setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &connectTime, sizeof connectTime);
	setsockopt(fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &answerTime, sizeof answerTime);
	sockaddr_un address = address_of(path);
	while (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
		if (errno != EINTR)
			return errno;
	}
	connected->Reset(fd.Release());
	return 0;
}

const char* program_name(char** argv)
{
	if (argv == nullptr || argv[0] == nullptr || argv[0][0] == '\0')
		return "program";
	const char* slash = strrchr(argv[0], '/');
	return slash != nullptr ? slash + 1 : argv[0];
}

} // namespace

std::vector<std::string> kit::launch_paths(int argc, const char* const* argv,
	std::vector<std::string>* unusable)
{
	std::vector<std::string> paths;
	bool options = true;
	for (int i = 1; i < argc && argv != nullptr; i++) {
		const char* arg = argv[i];
		if (options && arg != nullptr && strcmp(arg, "--") == 0) {
			options = false;
			continue;
		}
		if (arg == nullptr || arg[0] == '\0' || (options && arg[0] == '-'))
			continue;
		char resolved[PATH_MAX];
		if (realpath(arg, resolved) != nullptr)
			paths.emplace_back(resolved);
		else if (unusable != nullptr)
			unusable->push_back(std::string(arg) + ": " + strerror(errno));
	}
	return paths;
}

BMessage kit::launch_refs(const std::vector<std::string>& paths)
{
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : paths) {
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) == B_OK)
			refs.AddRef("refs", &ref);
	}
	return refs;
}

std::optional<int> kit::hand_over_launch(const char* signature, int argc, char** argv)
{
	const char* program = program_name(argv);
	std::vector<std::string> unusable;
	std::vector<std::string> paths = launch_paths(argc, argv, &unusable);
	if (!unusable.empty()) {
		for (const std::string& problem : unusable)
			fprintf(stderr, "%s: %s\n", program, problem.c_str());
		return 2;
	}
	LinkFiles files;
	if (status_t status = link_files(signature, &files); status != B_OK) {
		fprintf(stderr, "%s: no private temporary directory (%s): another launch will not "
			"find this one\n", program, strerror_status(status));
		return std::nullopt;
	}
	// As many paths as the instance takes, in order: the first, which it opens, always fits.
	std::string request;
	size_t handed = 0;
	for (const std::string& path : paths) {
		if (request.size() + path.size() + 1 > kMaxLinkRequest)
			break;
		request.append(path.c_str(), path.size() + 1);
		handed++;
	}
	for (int attempt = 0; attempt < kLaunchTries; attempt++) {
		LinkLock lock(files.lock);
		if (!lock.Held()) {
			fprintf(stderr, "%s: cannot lock %s: %s\n", program, files.lock.c_str(),
				strerror(errno));
			return std::nullopt;
		}
		Descriptor link;
		int error = connect_link(files.socket, &link);
		if (error == 0) {
			lock.Release();
			switch (send_paths(link.Get(), request)) {
				case Handed::kTaken:
					if (handed < paths.size())
						fprintf(stderr, "%s: handed the first %zu of %zu paths over, as many as "
							"the running instance takes\n", program, handed, paths.size());
					return 0;
				case Handed::kRefused:
					fprintf(stderr, "%s: the running instance refused the request\n", program);
					return 1;
				case Handed::kNoAnswer:
					fprintf(stderr, "%s: the running instance does not answer\n", program);
					return 1;
				case Handed::kForeign:
					fprintf(stderr, "%s: %s belongs to another user; not used\n", program,
						files.socket.c_str());
					return std::nullopt;
				case Handed::kGone:
					// Taken but not answered: an instance that ends says nothing, and the
					// next try finds it gone; one that lives goes on running alone.
					continue;
			}
		}
		struct stat st;
		if (error == ECONNREFUSED && lstat(files.socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
			unlink(files.socket.c_str());
		else if (error != ENOENT) {
			fprintf(stderr, "%s: cannot reach %s: %s\n", program, files.socket.c_str(),
				strerror(error));
			return std::nullopt;
		}
		if (int failure = claim_link(signature, files); failure != 0)
			fprintf(stderr, "%s: cannot listen on %s: %s\n", program, files.socket.c_str(),
				strerror(failure));
		return std::nullopt;
	}
	// It took the connection each time: it runs, and a second instance must not.
	fprintf(stderr, "%s: the running instance did not take the request\n", program);
	return 1;
}

void kit::serve_instance_link(BApplication* application)
{
	std::lock_guard lock(gClaimMutex);
	if (!gClaim || gClaim->server >= 0 || application == nullptr
		|| strcasecmp(gClaim->signature.c_str(), application->Signature()) != 0)
		return;
	gClaim->application = BMessenger(application);
	gClaim->server = spawn_thread(serve_link, "instance link", B_NORMAL_PRIORITY, gClaim.get());
	if (gClaim->server >= 0)
		resume_thread(gClaim->server);
}

void kit::stop_instance_link()
{
	std::unique_ptr<Claim> claim;
	{
		std::lock_guard lock(gClaimMutex);
		if (!gClaim || gClaim->server < 0)
			return;
		claim = std::move(gClaim);
	}
	kill_thread(claim->server);
	wait_for_thread(claim->server, nullptr);
	claim->RemoveSocket();
}
