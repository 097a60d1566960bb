#include "kit/app/Roster.h"

#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/app/Application.h"

namespace {

std::mutex gRosterMutex;
// Registered loopers are kept by address, never by pointer: one may end while registered.
std::map<std::string, BMessenger> gRegistered;

// Waits for a started helper program so that it leaves no zombie behind.
status_t reap_child(void* data)
{
	wait_for_thread(thread_id(intptr_t(data)), nullptr);
	return B_OK;
}

// The desktop's folder opener, or the program a test puts in its place.
std::string file_manager_program()
{
	const char* program = getenv("VESKZIP_FILE_MANAGER");
	return program && *program ? program : "xdg-open";
}

// A program name as the shell would find it on PATH; a path with a slash as it is.
std::string find_program(const std::string& name)
{
	if (name.find('/') != std::string::npos)
		return access(name.c_str(), X_OK) == 0 ? name : "";
	const char* path = getenv("PATH");
	std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
	for (size_t start = 0; start <= folders.size();) {
		size_t colon = folders.find(':', start);
		std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos
			: colon - start);
		std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		if (colon == std::string::npos)
			break;
		start = colon + 1;
	}
	return "";
}

status_t start_program(const std::vector<std::string>& args, thread_id* team)
{
	std::vector<const char*> argv;
	for (const std::string& arg : args)
		argv.push_back(arg.c_str());
	argv.push_back(nullptr);
	int null = open("/dev/null", O_RDWR | O_CLOEXEC);
	// spawn_child wants descriptors above 2; /dev/null may land anywhere.
	int in = fcntl(null, F_DUPFD_CLOEXEC, 3);
	int out = fcntl(null, F_DUPFD_CLOEXEC, 3);
	// The folder opener may become the file manager itself, which the user keeps open.
	child_start start;
	start.endsWithProgram = false;
	thread_id child = spawn_child(argv.data(), nullptr, in, out, out, start);
	close(null);
	close(in);
	close(out);
	if (child < 0)
		return B_LAUNCH_FAILED;
	if (team)
		*team = child;
	thread_id reaper = spawn_thread(reap_child, "reaper", B_LOW_PRIORITY, (void*)intptr_t(child));
	resume_thread(reaper);
	return B_OK;
}

}

static BRoster gRoster;
const BRoster* be_roster = &gRoster;

BMessenger BRoster::MessengerFor(const char* signature) const
{
	if (signature == nullptr)
		return BMessenger();
	{
		std::lock_guard lock(gRosterMutex);
		auto it = gRegistered.find(signature);
		if (it != gRegistered.end() && it->second.IsValid())
			return it->second;
	}
	if (be_app != nullptr && strcasecmp(be_app->Signature(), signature) == 0)
		return be_app_messenger;
	return BMessenger();
}

bool BRoster::IsRunning(const char* signature) const
{
	return MessengerFor(signature).IsValid();
}

status_t BRoster::RegisterSignature(const char* signature, BLooper* looper) const
{
	if (signature == nullptr || looper == nullptr)
		return B_BAD_VALUE;
	std::lock_guard lock(gRosterMutex);
	gRegistered[signature] = BMessenger(looper);
	return B_OK;
}

status_t BRoster::UnregisterSignature(const char* signature) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	std::lock_guard lock(gRosterMutex);
	return gRegistered.erase(signature) ? B_OK : B_NAME_NOT_FOUND;
}

status_t BRoster::Launch(const char* signature, BMessage* initialMessage, thread_id* team) const
{
	if (signature == nullptr)
		return B_BAD_VALUE;
	if (BMessenger running = MessengerFor(signature); running.IsValid()) {
		if (initialMessage == nullptr)
			return B_ALREADY_RUNNING;
		status_t status = running.SendMessage(initialMessage);
		return status == B_OK ? B_ALREADY_RUNNING : status;
	}
	if (strcasecmp(signature, B_FILE_MANAGER_SIGNATURE) == 0) {
		// Each folder of the refs is shown; the path is one argument, never a shell word.
		entry_ref ref;
		status_t status = B_OK;
		int32 shown = 0;
		for (int32 i = 0; initialMessage && initialMessage->FindRef("refs", i, &ref) == B_OK; i++) {
			std::string path = ref.Path();
			if (path.empty())
				continue;
			status = start_program({file_manager_program(), path}, team);
			if (status != B_OK)
				return status;
			shown++;
		}
		return shown > 0 ? B_OK : B_BAD_VALUE;
	}
	return B_LAUNCH_FAILED;
}

status_t BRoster::Launch(const char* signature, int argc, const char* const* args,
	thread_id* team) const
{
	BMessage refs(B_REFS_RECEIVED);
	for (int i = 0; i < argc; i++) {
		entry_ref ref;
		std::string path = args[i];
		size_t slash = path.find_last_of('/');
		if (path.empty() || path[0] != '/' || slash == std::string::npos)
			return B_BAD_VALUE;
		ref.directoryPath = slash == 0 ? "/" : path.substr(0, slash);
		ref.name = path.substr(slash + 1);
		refs.AddRef("refs", &ref);
	}
	return Launch(signature, &refs, team);
}

status_t BRoster::FindOpener(std::string* program) const
{
	const char* chosen = getenv("VESKZIP_OPENER");
	std::string found = find_program(chosen != nullptr && chosen[0] != '\0' ? chosen : "xdg-open");
	if (found.empty())
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	if (program != nullptr)
		*program = found;
	return B_OK;
}

status_t BRoster::Launch(const entry_ref* ref, thread_id* team) const
{
	if (ref == nullptr || ref->Path().empty() || ref->Path()[0] != '/')
		return B_BAD_VALUE;
	std::string opener;
	if (status_t status = FindOpener(&opener); status != B_OK)
		return status;
	// The path is one argument, never a shell word.
	return start_program({opener, ref->Path()}, team);
}
