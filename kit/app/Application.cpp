#include "kit/app/Application.h"

#include <algorithm>

#include "kit/app/InstanceLink.h"

#include "kit/kernel/KillableWait.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

kit::DisplayServerHooks* gDisplayServer = nullptr;

}

void kit::set_display_server(DisplayServerHooks* hooks)
{
	gDisplayServer = hooks;
}

kit::DisplayServerHooks* kit::display_server()
{
	return gDisplayServer;
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper("application", B_NORMAL_PRIORITY, B_LOOPER_PORT_DEFAULT_CAPACITY),
	  fSignature(signature ? signature : "")
{
	fDeleteWhenDone = false;
	status_t status = B_OK;
	if (be_app != nullptr)
		status = B_ALREADY_RUNNING;
	else if (fSignature.find('/') == std::string::npos)
		status = B_BAD_VALUE;
	if (status == B_OK) {
		be_app = this;
		be_app_messenger = BMessenger(this);
	}
	if (error)
		*error = status;
	// The thread that will run the looper is named after the application.
	size_t slash = fSignature.find_last_of('/');
	SetThreadName(slash == std::string::npos ? fSignature.c_str() : fSignature.c_str() + slash + 1);
}

BApplication::~BApplication()
{
	if (be_app == this) {
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
}

void BApplication::SetArgs(int argc, char** argv)
{
	fArgs.clear();
	for (int i = 0; i < argc; i++)
		fArgs.emplace_back(argv[i] ? argv[i] : "");
}

status_t BApplication::AppThread(void* data)
{
	auto* app = static_cast<BApplication*>(data);
	app->Lock();
	std::vector<char*> argv;
	for (std::string& arg : app->fArgs)
		argv.push_back(arg.data());
	if (argv.size() > 1)
		app->ArgvReceived(int32(argv.size()), argv.data());
	app->ReadyToRun();
	app->fReadyToRunCalled = true;
	// Paths given on the command line arrive as refs, as a launch with files did.
	BMessage refs = kit::launch_refs(kit::launch_paths(int(argv.size()), argv.data()));
	if (refs.HasRef("refs"))
		app->PostMessage(&refs);
	kit::serve_instance_link(app);
	app->Unlock();
	// Counted as work from Run until here, so that waiting for idle loopers waits for the
	// refs of the command line to be posted.
	kit::add_pending_work(-1);
	app->Loop();
	kit::stop_instance_link();
	if (kit::DisplayServerHooks* server = kit::display_server())
		server->QuitEventLoop();
	return B_OK;
}

thread_id BApplication::Run()
{
	if (Thread() >= 0)
		return B_BAD_THREAD_STATE;
	thread_id thread = spawn_thread(AppThread, ThreadName(), Priority(), this);
	if (thread < 0)
		return thread;
	kit::add_pending_work(1);
	fThread = thread;
	while (IsLocked())
		Unlock();
	resume_thread(thread);
	if (kit::DisplayServerHooks* server = kit::display_server())
		server->RunEventLoop();
	wait_for_thread(thread, nullptr);
	// A window that quit by itself may still be ending (Qt's per-thread clean-up among it);
	// the program goes on to exit(), which must not tear down what such a thread still uses.
	std::vector<thread_id> left;
	{
		std::lock_guard lock(fWindowsMutex);
		left.swap(fLeftThreads);
	}
	for (thread_id window : left)
		wait_for_thread(window, nullptr);
	return thread;
}

void BApplication::Quit()
{
	// Ends the loop; Run() returns once it has, and main() deletes the application.
	BLooper::Quit();
}

bool BApplication::QuitRequested()
{
	std::vector<std::shared_ptr<kit::LooperPort>> ports;
	{
		std::lock_guard lock(fWindowsMutex);
		for (const WindowEntry& entry : fWindows)
			ports.push_back(entry.port);
	}
	// Asking one window may end others (the main window ends the operation whose alert
	// is open), so each is found again through its port.
	for (const std::shared_ptr<kit::LooperPort>& port : ports) {
		BLooper* looper = kit::lock_looper(port);
		if (looper == nullptr)
			continue;
		if (!looper->QuitRequested()) {
			looper->Unlock();
			return false;
		}
		looper->Quit();
	}
	return true;
}

void BApplication::ArgvReceived(int32, char**)
{
}

void BApplication::RefsReceived(BMessage*)
{
}

void BApplication::DispatchMessage(BMessage* message, BHandler* target)
{
	if (target != this) {
		BLooper::DispatchMessage(message, target);
		return;
	}
	switch (message->what) {
		case B_READY_TO_RUN:
			if (!fReadyToRunCalled) {
				fReadyToRunCalled = true;
				ReadyToRun();
			}
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_PULSE:
			Pulse();
			break;
		case kit::kBringToFront:
			BringFirstWindowToFront();
			break;
		case B_QUIT_REQUESTED:
			if (QuitRequested())
				Quit();
			break;
		default:
			BLooper::DispatchMessage(message, target);
			break;
	}
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

int32 BApplication::CountWindows() const
{
	std::lock_guard lock(fWindowsMutex);
	return int32(fWindows.size());
}

BWindow* BApplication::WindowAt(int32 index) const
{
	std::lock_guard lock(fWindowsMutex);
	if (index < 0 || index >= int32(fWindows.size()))
		return nullptr;
	return fWindows[size_t(index)].window;
}

void BApplication::AddWindow(BWindow* window, BLooper* looper)
{
	std::lock_guard lock(fWindowsMutex);
	fWindows.push_back({window, looper, looper->Port()});
}

void BApplication::RemoveWindow(BWindow* window)
{
	std::lock_guard lock(fWindowsMutex);
	auto it = std::find_if(fWindows.begin(), fWindows.end(),
		[window](const WindowEntry& e) { return e.window == window; });
	if (it == fWindows.end())
		return;
	thread_id thread = it->looper->Thread();
	fWindows.erase(it);
	if (thread < 0)
		return;
	// Forget the windows that have long finished; the check waits for none of them.
	if (fLeftThreads.size() >= 64) {
		kit::DeferKills defer;
		std::erase_if(fLeftThreads, [](thread_id left) {
			status_t status = wait_for_thread_etc(left, B_RELATIVE_TIMEOUT, 0, nullptr);
			return status == B_OK || status == B_BAD_THREAD_ID;
		});
	}
	fLeftThreads.push_back(thread);
}

void BApplication::BringFirstWindowToFront()
{
	// The port outlives its window, so nothing reaches a window deleted meanwhile.
	std::shared_ptr<kit::LooperPort> port;
	{
		std::lock_guard lock(fWindowsMutex);
		if (!fWindows.empty())
			port = fWindows.front().port;
	}
	if (port)
		kit::deliver(port, new BMessage(kit::kBringToFront), false, B_INFINITE_TIMEOUT);
}
