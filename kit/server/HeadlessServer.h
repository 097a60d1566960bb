#pragma once
// The display server without a display: it applies each command to a model of the windows
// and views at once, on the sending thread, and answers font questions with the fixed
// headless advance. Tests read the model; input comes from kit/testing.

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "kit/server/DisplayServer.h"

namespace kit {

struct HeadlessView {
	ViewDescription description;
	std::vector<int32> children;   // drawing order, bottom first
	std::shared_ptr<const DisplayList> list;
};

struct HeadlessWindow {
	WindowDescription description;
	bool shown = false;
	std::shared_ptr<LooperPort> port;
	std::shared_ptr<WindowInput> input;
	std::map<int32, HeadlessView> views;
	std::vector<int32> topViews;   // views without a parent in the window
	int32 activations = 0;
};

class HeadlessServer final : public DisplayServer {
public:
	HeadlessServer();
	~HeadlessServer() override;

	const char* BackendName() const override { return "headless"; }
	void Send(ServerCommand command) override;
	float StringWidth(const FontDescription& font, std::string_view text) override;
	font_height FontHeight(const FontDescription& font) override;
	FontDescription DefaultFont(FontRole role) override;
	BRect ScreenFrame() override;
	void RunEventLoop() override;
	void QuitEventLoop() override;
	void ProcessEvents(bigtime_t timeout) override;

	// The model, copied out under the server's lock.
	std::vector<int32> Windows() const;
	std::optional<HeadlessWindow> Window(int32 window) const;
	std::shared_ptr<const DisplayList> ViewList(int32 window, int32 view) const;
	bool HasBitmap(int32 bitmap) const;
	int32 BitmapUploads(int32 bitmap) const;

private:
	void Apply(const ServerCommand& command);

	mutable std::mutex fMutex;
	std::condition_variable fQuit;
	bool fQuitRequested = false;
	std::map<int32, HeadlessWindow> fWindows;
	std::map<int32, int32> fBitmaps;   // token -> uploads
};

}
