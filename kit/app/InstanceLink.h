#pragma once
// One running instance of a program per user. A launch while the program runs hands its
// paths to the running instance and ends; the instance's application gets them as
// B_REFS_RECEIVED with "refs", and a launch without paths brings its first window to the
// front. The instance listens on a Unix-domain socket named after the signature in the
// user's private temporary directory (B_COMMON_TEMP_DIRECTORY). It answers only peers of
// its own user, and takes from each at most kMaxLinkRequest bytes of absolute paths, each
// ended by a zero byte, within kLinkRequestTime; a request that breaks a rule is refused
// whole. A launch hands over as many of its paths as fit, in order. The instance reads every
// launch as its bytes come, so that one that says nothing holds up no other. A socket
// nobody listens on was left by an instance that ended without removing it: a launch
// removes it and becomes the instance; a launch whose request an instance took and did not
// answer never does.

#include <optional>
#include <string>
#include <vector>

#include "kit/app/Message.h"

class BApplication;

namespace kit {

constexpr size_t kMaxLinkRequest = 1 << 20;
constexpr bigtime_t kLinkRequestTime = 5'000'000;

// For main(), before it builds any window. Each argument that does not start with '-' is a
// path, and after "--" every one is; any that does not exist is named on standard error and
// the answer is 2. When an instance of the signature runs, the paths go to it (as many as it
// takes, the first one always): the answer is 0 once it has taken them, 1 (with a message)
// when it refused them or did not answer. Otherwise the answer is
// nullopt and this process is the instance: the application of that signature serves later
// launches while its loop runs. Without a private temporary directory there is no instance
// to find or to be: nullopt, after a warning.
std::optional<int> hand_over_launch(const char* signature, int argc, char** argv);

// The path arguments of a command line (argv[0] is the program), absolute, links resolved;
// after "--" every argument is a path.
// Those that cannot be resolved are left out; each is named in *unusable, with the reason.
std::vector<std::string> launch_paths(int argc, const char* const* argv,
	std::vector<std::string>* unusable = nullptr);

// B_REFS_RECEIVED with one "refs" for each path whose folder exists.
BMessage launch_refs(const std::vector<std::string>& paths);

// Kit internals. BApplication serves the link while its loop runs, if this process claimed
// it for the application's signature; stopping removes the socket.
void serve_instance_link(BApplication* application);
void stop_instance_link();

}
