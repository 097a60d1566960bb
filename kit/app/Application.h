#pragma once
// The application: a looper with a signature. Run() runs the application's looper on a thread
// of its own and the display server's event loop on the calling (main) thread; without a
// display server the main thread just waits. Run returns once the application has quit.

#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"

class BWindow;

namespace kit {

// What the application needs of a display server. The server library installs one.
class DisplayServerHooks {
public:
	virtual ~DisplayServerHooks() = default;
	// Runs the event loop on the main thread until QuitEventLoop is called.
	virtual void RunEventLoop() = 0;
	// Called from any thread once the application's looper has ended.
	virtual void QuitEventLoop() = 0;
};

void set_display_server(DisplayServerHooks* hooks);
DisplayServerHooks* display_server();

}

class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature, status_t* error = nullptr);
	~BApplication() override;

	thread_id Run() override;
	void Quit() override;
	// Asks every window; true when all agreed (they are then quit). A window that quits by
	// itself meanwhile (an alert whose caller ended) is passed over.
	bool QuitRequested() override;

	virtual void ReadyToRun() {}
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested() {}
	virtual void Pulse() {}

	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;

	const char* Signature() const { return fSignature.c_str(); }
	// The program's arguments; paths among them are handed over as refs after ReadyToRun.
	void SetArgs(int argc, char** argv);

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

	// Kit internals: windows register themselves so that quitting can ask them.
	void AddWindow(BWindow* window, BLooper* looper);
	void RemoveWindow(BWindow* window);

private:
	static status_t AppThread(void* data);
	void BringFirstWindowToFront();

	std::string fSignature;
	std::vector<std::string> fArgs;
	struct WindowEntry {
		BWindow* window;
		BLooper* looper;  // touched only by the window itself
		// How others reach it: through its port, which knows when it is gone.
		std::shared_ptr<kit::LooperPort> port;
	};
	std::vector<WindowEntry> fWindows;
	// Threads of windows that have left, which Run() lets finish before it returns.
	std::vector<thread_id> fLeftThreads;
	mutable std::mutex fWindowsMutex;
	bool fReadyToRunCalled = false;
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
