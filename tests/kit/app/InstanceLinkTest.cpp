/*
 * Tests how a later launch hands its paths to the running instance over a Unix socket and ends. A
 * test makes its own process the instance through claim, then runs a LinkApp on its thread while a
 * side thread plays the user, starting the launcher program or writing to the socket directly.
 * PrivateTemp has to exist before the claim, because it points XDG_RUNTIME_DIR at the scratch
 * folder where the socket is expected. Results are checked after run_with has joined the side
 * thread.
 */
#include "kit/app/InstanceLink.h"

#include <climits>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "tests/support/TestSupport.h"

// Passed on to the launcher, so that it sees the XDG_RUNTIME_DIR set by PrivateTemp and looks for
// the same socket.
extern char** environ;

namespace {

// The launcher program hands its paths over under this signature.
constexpr const char* kSignature = "application/x-vnd.veskzip-link-test";

// Keeps one list of paths for each delivery, so a test can tell one launch with two paths from two
// launches with one. The thread of each delivery is kept too, to compare with the thread the
// application runs on.
class LinkApp final : public BApplication {
public:
	LinkApp() : BApplication(kSignature) {}

	void ReadyToRun() override { runsOn = find_thread(nullptr); }
	void DispatchMessage(BMessage* message, BHandler* target) override
	{
		if (message->what == kit::kBringToFront)
			broughtToFront++;
		// The message is only counted here; the base class still has to dispatch it, or no handler
		// would get any.
		BApplication::DispatchMessage(message, target);
	}
	void RefsReceived(BMessage* message) override
	{
		std::vector<std::string> refs;
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			refs.push_back(ref.Path());
		std::lock_guard lock(mutex);
		received.push_back(refs);
		receivedOn.push_back(find_thread(nullptr));
	}

	std::mutex mutex;
	std::vector<std::vector<std::string>> received;
	std::vector<thread_id> receivedOn;
	int32 broughtToFront = 0;
	thread_id runsOn = -1;
};

// Runs the application on this thread and the user's part beside it; the application quits
// once the user is done.
void run_with(LinkApp& app, const std::function<void()>& user)
{
	// The quit is posted after the user's part returns, so messages that part caused earlier are
	// queued ahead of it. The join keeps the references captured here valid for as long as the
	// thread runs.
	std::thread beside([&] {
		user();
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	beside.join();
}

struct Launch {
	int status = -1;
	std::string out;
	std::string err;
};

// Reads until the other side closes or an error comes, and then closes fd itself, so the caller
// must not.
std::string read_all(int fd)
{
	std::string text;
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof buffer)) > 0)
		text.append(buffer, size_t(got));
	close(fd);
	return text;
}

// Starts the launcher program with the arguments (in folder, when given) and waits for it
// to end.
Launch launch(std::vector<std::string> args, const std::string& folder = "")
{
	// The program's path goes in before the pointers are taken: argv points into these strings,
	// and changing args later could leave the pointers dangling.
	args.insert(args.begin(), VZ_INSTANCE_LAUNCHER);
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	int out[2], err[2];
	// The launcher inherits only descriptors 1 and 2, since the copies made by dup2 lose the
	// close-on-exec flag. An inherited write end would keep the pipe open.
	EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
	EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, out[1], 1);
	posix_spawn_file_actions_adddup2(&actions, err[1], 2);
	// The folder changes in the child alone; the test process stays where it is.
	if (!folder.empty())
		posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
	pid_t pid = -1;
	EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
	posix_spawn_file_actions_destroy(&actions);
	// While this process held a write end, read_all would never see the end of the output.
	close(out[1]);
	close(err[1]);
	Launch result;
	// Both pipes are drained at once. Read one after the other, a launcher that filled the second
	// pipe would block, and so would this thread.
	std::thread errors([&] { result.err = read_all(err[0]); });
	result.out = read_all(out[0]);
	errors.join();
	int status = 0;
	EXPECT_EQ(waitpid(pid, &status, 0), pid);
	// A launcher ended by a signal has no exit status and gives -1.
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

// The user's private temporary directory, a scratch folder of the test's own.
class PrivateTemp {
public:
	// The file is named after kSignature, with its slash turned into an underscore.
	std::string Socket() const { return fScratch / "application_x-vnd.veskzip-link-test.socket"; }
	const ScratchFolder& Scratch() const { return fScratch; }

private:
	// Must be declared before fRuntime, whose initialiser takes its path; members are built in
	// this order and destroyed in reverse.
	ScratchFolder fScratch;
	ScopedEnv fRuntime{"XDG_RUNTIME_DIR", fScratch.Path().c_str()};
};

bool exists(const std::string& path)
{
	// With lstat a link counts as present even when its target is gone.
	struct stat st;
	return lstat(path.c_str(), &st) == 0;
}

sockaddr_un address_of(const std::string& path)
{
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	// A path too long for sun_path would be cut, but still ends in a zero.
	snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
	return address;
}

// Connects as a launch would, sends the bytes and reads the one-byte answer ("" for none).
std::string ask(const std::string& socketPath, const std::string& request)
{
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_un address = address_of(socketPath);
	EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
	// A send may take only part of the request. MSG_NOSIGNAL turns an early hang-up by the
	// instance into an error instead of a SIGPIPE that would end the test.
	for (size_t done = 0; done < request.size();) {
		ssize_t sent = send(fd, request.data() + done, request.size() - done, MSG_NOSIGNAL);
		if (sent <= 0)
			break;
		done += size_t(sent);
	}
	// Marks the end of the request while leaving the other direction open for the answer.
	shutdown(fd, SHUT_WR);
	std::string answer = read_all(fd);
	return answer;
}

// Claims with the program name alone, so there are no paths to hand over; the tests take nullopt
// to mean that this process is now the instance.
std::optional<int> claim()
{
	char program[] = "veskzip";
	char* argv[] = {program, nullptr};
	return kit::hand_over_launch(kSignature, 1, argv);
}

} // namespace

TEST(InstanceLink, ALaunchWhileTheProgramRunsHandsItsPathsOverAndEnds)
{
	PrivateTemp temp;
	std::string first = temp.Scratch().File("first one.zip");
	// The line break in the name shows that paths are not separated by lines.
	std::string second = temp.Scratch().File("sub/new\nline.zip");
	std::string link = temp.Scratch().Link("link.zip", first);
	ASSERT_EQ(claim(), std::nullopt);
	ASSERT_TRUE(exists(temp.Socket()));

	LinkApp app;
	std::vector<Launch> launches;
	run_with(app, [&] {
		launches.push_back(launch({first, second}));
		launches.push_back(launch({link, "-option"}));
		launches.push_back(launch({}));
	});
	for (const Launch& l : launches) {
		EXPECT_EQ(l.status, 0) << l.err;
		EXPECT_EQ(l.out + l.err, "");
	}
	// Three launches make two deliveries: the one without paths only brings the instance to the
	// front.
	ASSERT_EQ(app.received.size(), 2u);
	EXPECT_EQ(app.received[0], (std::vector<std::string>{first, second}));
	// A link is opened as what it names, as a launch of the instance itself would.
	EXPECT_EQ(app.received[1], std::vector<std::string>{first});
	for (thread_id thread : app.receivedOn)
		EXPECT_EQ(thread, app.runsOn);
	EXPECT_EQ(app.broughtToFront, 1);

	// The instance removed its socket when it ended: the next launch becomes the instance.
	EXPECT_FALSE(exists(temp.Socket()));
	Launch next = launch({first});
	// Status 3 and the printed word are how the launcher program reports that it became the
	// instance itself.
	EXPECT_EQ(next.status, 3) << next.err;
	EXPECT_EQ(next.out, "instance\n");
	EXPECT_FALSE(exists(temp.Socket()));
}

TEST(InstanceLink, APathThatDoesNotExistGetsAMessageAndStatusTwo)
{
	PrivateTemp temp;
	std::string present = temp.Scratch().File("present.zip");
	std::string missing = temp.Scratch() / "missing.zip";
	std::string dangling = temp.Scratch().Link("dangling.zip", temp.Scratch() / "gone");
	// One usable path does not save the launch: it ends with 2, names both bad paths in the order
	// given, and leaves no socket.
	Launch result = launch({present, missing, dangling});
	EXPECT_EQ(result.status, 2);
	EXPECT_EQ(result.out, "");
	EXPECT_EQ(result.err, "instance_launcher: " + missing + ": No such file or directory\n"
		"instance_launcher: " + dangling + ": No such file or directory\n");
	EXPECT_FALSE(exists(temp.Socket()));
}

TEST(InstanceLink, OptionsAreNoPathsButAfterTwoDashesEveryArgumentIs)
{
	ScratchFolder folder;
	std::string odd = folder.File("-odd.zip");
	std::string plain = folder.File("plain.zip");
	char before[PATH_MAX];
	ASSERT_NE(getcwd(before, sizeof before), nullptr);
	ASSERT_EQ(chdir(folder.Path().c_str()), 0);
	// The first "-odd.zip" is skipped as an option and "plain.zip" is taken; after the "--" the
	// same "-odd.zip" counts as a path.
	const char* argv[] = {"program", "-odd.zip", "plain.zip", "--", "-odd.zip", "--"};
	std::vector<std::string> unusable;
	std::vector<std::string> paths = kit::launch_paths(6, argv, &unusable);
	// The working directory belongs to the whole process, so it is restored before anything is
	// checked.
	ASSERT_EQ(chdir(before), 0);
	EXPECT_EQ(paths, (std::vector<std::string>{plain, odd}));
	// The second "--" is a path like any after the first, and there is no such file.
	EXPECT_EQ(unusable, std::vector<std::string>{"--: No such file or directory"});
}

TEST(InstanceLink, ASocketNobodyListensOnIsRemovedAndTheLaunchBecomesTheInstance)
{
	PrivateTemp temp;
	int stale = socket(AF_UNIX, SOCK_STREAM, 0);
	sockaddr_un address = address_of(temp.Socket());
	ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
	// Closing a bound socket leaves its file behind, as an instance that died without cleaning up
	// would.
	close(stale);
	// A second name keeps the stale socket's inode from being reused for the new one.
	std::string kept = temp.Scratch() / "stale";
	ASSERT_EQ(link(temp.Socket().c_str(), kept.c_str()), 0);
	struct stat before;
	ASSERT_EQ(lstat(kept.c_str(), &before), 0);

	ASSERT_EQ(claim(), std::nullopt);
	struct stat after;
	ASSERT_EQ(lstat(temp.Socket().c_str(), &after), 0);
	EXPECT_TRUE(S_ISSOCK(after.st_mode));
	EXPECT_NE(after.st_ino, before.st_ino);
	LinkApp app;
	std::string file = temp.Scratch().File("a.zip");
	Launch handed;
	run_with(app, [&] { handed = launch({file}); });
	EXPECT_EQ(handed.status, 0) << handed.err;
	EXPECT_EQ(app.received, std::vector<std::vector<std::string>>{{file}});
	EXPECT_FALSE(exists(temp.Socket()));
}

TEST(InstanceLink, RefusesBrokenRequestsWholeAndAnswersNoOtherUser)
{
	PrivateTemp temp;
	std::string file = temp.Scratch().File("a.zip");
	ASSERT_EQ(claim(), std::nullopt);
	LinkApp app;
	// Lengths are given because the requests hold zeros: "\0relative\0" is 1 + 8 + 1 = 10 bytes.
	// Where a usable path comes with a bad one, it must not be delivered either.
	struct Case {
		const char* what;
		std::string request;
	} cases[] = {
		{"a relative path", file + std::string("\0relative\0", 10)},
		{"no ending zero", file},
		{"an empty path", std::string("\0", 1) + file + std::string("\0", 1)},
		{"a path whose folder is gone", file + std::string("\0/no such folder/a.zip\0", 23)},
		{"a path too long", "/" + std::string(5000, 'a') + std::string("\0", 1)},
		{"too much", std::string(kit::kMaxLinkRequest + 1, '/')},
	};
	std::vector<std::string> answers;
	int otherUser = -1;
	run_with(app, [&] {
		for (const Case& c : cases)
			answers.push_back(ask(temp.Socket(), c.request));
		// Only root can switch to another user, so this part is left out otherwise.
		if (geteuid() == 0) {
			// Let the other user reach the socket at all; only the peer check stops it.
			chmod(temp.Scratch().Path().c_str(), 0711);
			chmod(temp.Socket().c_str(), 0777);
			// The request and the address are built before the fork, so the child need not
			// allocate memory.
			std::string request = file + std::string("\0", 1);
			sockaddr_un address = address_of(temp.Socket());
			pid_t child = fork();
			if (child == 0) {
				// Only calls that are safe in the child of a threaded process.
				if (setgid(65534) != 0 || setuid(65534) != 0)
					_exit(4);
				int fd = socket(AF_UNIX, SOCK_STREAM, 0);
				if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
					_exit(3);
				// The instance may drop the connection before the request is sent.
				send(fd, request.data(), request.size(), MSG_NOSIGNAL);
				shutdown(fd, SHUT_WR);
				char answer;
				// Exits with 1 if an answer came and 0 if none did; 3 and 4 above mean that it
				// never got as far as asking.
				_exit(read(fd, &answer, 1) == 1 ? 1 : 0);
			}
			int status = 0;
			waitpid(child, &status, 0);
			otherUser = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			chmod(temp.Scratch().Path().c_str(), 0700);
		}
		// A sound request comes last, to show that the instance still serves after all the
		// refusals.
		answers.push_back(ask(temp.Socket(), file + std::string("\0", 1)));
	});
	for (size_t i = 0; i < std::size(cases); i++)
		EXPECT_EQ(answers[i], "N") << cases[i].what;
	EXPECT_EQ(answers.back(), "Y");
	if (geteuid() == 0) {
		EXPECT_EQ(otherUser, 0) << "the other user's launch got an answer";
	}
	EXPECT_EQ(app.received, std::vector<std::vector<std::string>>{{file}});
}

TEST(InstanceLink, ALaunchWithMorePathsThanTheInstanceTakesHandsOverWhatFits)
{
	PrivateTemp temp;
	// Named from their folder, so that the command line holds them; made absolute, they
	// come to more than the instance takes.
	std::string folder = temp.Scratch().Folder("many");
	std::vector<std::string> names;
	// Counting from 100000 gives every name the same 15 characters, so the size check below may
	// multiply by the first. With a folder of 30 characters a path takes 30 + 1 + 15 + 1 = 47
	// bytes, 1,880,000 in all.
	for (int i = 0; i < 40000; i++) {
		names.push_back("file-" + std::to_string(100000 + i) + ".zip");
		close(open((folder + "/" + names.back()).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
	}
	ASSERT_GT(names.size() * (folder.size() + 1 + names[0].size() + 1), kit::kMaxLinkRequest);
	ASSERT_EQ(claim(), std::nullopt);
	LinkApp app;
	Launch many;
	run_with(app, [&] { many = launch(names, folder); });
	EXPECT_EQ(many.status, 0) << many.err;
	EXPECT_EQ(many.out, "") << "it ran as a second instance";
	ASSERT_EQ(app.received.size(), 1u);
	std::vector<std::string>& received = app.received[0];
	ASSERT_FALSE(received.empty());
	EXPECT_EQ(received[0], folder + "/" + names[0]);
	EXPECT_LT(received.size(), names.size());
	// The last path received matches the name at its own position, so the list was cut between
	// paths and not inside one.
	EXPECT_EQ(received.back(), folder + "/" + names[received.size() - 1]);
	EXPECT_EQ(many.err, "instance_launcher: handed the first " + std::to_string(received.size())
		+ " of 40000 paths over, as many as the running instance takes\n");
}

TEST(InstanceLink, ALaunchThatSaysNothingHoldsUpNoOther)
{
	PrivateTemp temp;
	std::string file = temp.Scratch().File("a.zip");
	ASSERT_EQ(claim(), std::nullopt);
	LinkApp app;
	Launch handed;
	bool idleStillWaiting = false;
	run_with(app, [&] {
		int idle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un address = address_of(temp.Socket());
		// A failed ASSERT here leaves only the lambda; run_with still posts the quit, so the
		// application ends.
		ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
		handed = launch({file});
		// Served while the silent one was still being waited for: it has had no answer and
		// its connection is open.
		pollfd poll_idle{idle, POLLIN, 0};
		// With a zero time-out poll returns at once, and 0 means neither data nor a hang-up is
		// pending.
		idleStillWaiting = poll(&poll_idle, 1, 0) == 0;
		close(idle);
	});
	EXPECT_EQ(handed.status, 0) << handed.err;
	EXPECT_TRUE(idleStillWaiting);
	EXPECT_EQ(app.received, std::vector<std::vector<std::string>>{{file}});
}
