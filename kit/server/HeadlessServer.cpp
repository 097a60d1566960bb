/*
 * Keeps a model of what a display server would show, without drawing anything. Send passes
 * extension commands to their handlers and applies the rest to the window, view and bitmap maps at
 * once, on the sending thread; the query methods read those maps. fMutex guards the maps and the
 * quit flag. Updates and removals that name an unknown window or view change nothing.
 */
#include "kit/server/HeadlessServer.h"

#include <algorithm>

namespace kit {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
	using Ts::operator()...;
};

// Removes a view with everything below it, children first, then unlinks it from its parent's list,
// or from topViews when the parent is negative or unknown.
void erase_view(HeadlessWindow& window, int32 view)
{
	auto it = window.views.find(view);
	if (it == window.views.end())
		return;
	// A copy, because each recursive call removes its child from the original list.
	std::vector<int32> children = it->second.children;
	for (int32 child : children)
		erase_view(window, child);
	int32 parent = it->second.description.parent;
	auto& siblings = parent >= 0 && window.views.count(parent) ? window.views[parent].children
		: window.topViews;
	siblings.erase(std::remove(siblings.begin(), siblings.end(), view), siblings.end());
	window.views.erase(view);
}

}

HeadlessServer::HeadlessServer() = default;
HeadlessServer::~HeadlessServer() = default;

void HeadlessServer::Send(ServerCommand command)
{
	// Dispatched before fMutex is taken, so that a handler may call Window and the other locking
	// methods.
	if (auto* extension = std::get_if<ExtensionCommand>(&command)) {
		RunExtension(*extension);
		return;
	}
	std::lock_guard lock(fMutex);
	Apply(command);
}

void HeadlessServer::Apply(const ServerCommand& command)
{
	std::visit(Overloaded{
		[this](const CreateWindow& c) {
			// An existing token keeps its views, shown flag and activation count; only the fields
			// below are replaced.
			HeadlessWindow& window = fWindows[c.window];
			window.description = c.description;
			window.port = c.port;
			window.input = c.input;
		},
		[this](const UpdateWindow& c) {
			if (auto it = fWindows.find(c.window); it != fWindows.end())
				it->second.description = c.description;
		},
		[this](const ShowWindow& c) {
			if (auto it = fWindows.find(c.window); it != fWindows.end())
				it->second.shown = c.shown;
		},
		[this](const ActivateWindow& c) {
			if (auto it = fWindows.find(c.window); it != fWindows.end())
				it->second.activations++;
		},
		[this](const DestroyWindow& c) { fWindows.erase(c.window); },
		[this](const CreateView& c) {
			auto it = fWindows.find(c.window);
			if (it == fWindows.end())
				return;
			HeadlessWindow& window = it->second;
			// A view created again under the same token replaces the old one and its whole
			// subtree; otherwise it would be listed twice.
			erase_view(window, c.view);
			HeadlessView& view = window.views[c.view];
			view.description = c.description;
			int32 parent = c.description.parent;
			auto& siblings = parent >= 0 && window.views.count(parent)
				? window.views[parent].children : window.topViews;
			// With siblings {4, 7} and before 7, view 9 gives {4, 9, 7}; a before that is not
			// listed yields end(), which appends.
			auto at = std::find(siblings.begin(), siblings.end(), c.before);
			siblings.insert(at, c.view);
		},
		[this](const UpdateView& c) {
			auto it = fWindows.find(c.window);
			if (it == fWindows.end())
				return;
			auto view = it->second.views.find(c.view);
			if (view != it->second.views.end()) {
				// The parent is kept from creation: the children lists are not changed here, and
				// erase_view uses the parent to find the list to unlink from.
				int32 parent = view->second.description.parent;
				view->second.description = c.description;
				view->second.description.parent = parent;
			}
		},
		[this](const DestroyView& c) {
			if (auto it = fWindows.find(c.window); it != fWindows.end())
				erase_view(it->second, c.view);
		},
		[this](const SetDisplayList& c) {
			auto it = fWindows.find(c.window);
			if (it == fWindows.end())
				return;
			auto view = it->second.views.find(c.view);
			if (view != it->second.views.end())
				view->second.list = c.list;
		},
		[this](const UploadBitmap& c) { fBitmaps[c.bitmap]++; },
		[this](const ReleaseBitmap& c) { fBitmaps.erase(c.bitmap); },
		[](const ExtensionCommand&) {},
	}, command);
}

float HeadlessServer::StringWidth(const FontDescription& font, std::string_view text)
{
	return headless_string_width(font, text);
}

font_height HeadlessServer::FontHeight(const FontDescription& font)
{
	return headless_font_height(font);
}

FontDescription HeadlessServer::DefaultFont(FontRole role)
{
	FontDescription described;
	described.family = role == FontRole::Fixed ? "headless mono" : "headless";
	described.face = role == FontRole::Bold ? B_BOLD_FACE : B_REGULAR_FACE;
	described.fixed = role == FontRole::Fixed;
	return described;
}

BRect HeadlessServer::ScreenFrame()
{
	// BRect edges are inclusive, so this is a screen of 1280 by 1024 pixels.
	return BRect(0, 0, 1279, 1023);
}

void HeadlessServer::RunEventLoop()
{
	std::unique_lock lock(fMutex);
	// The flag outlasts the notification, so a quit requested before the loop starts ends it at
	// once; it is then cleared so that the loop can run again.
	fQuit.wait(lock, [this] { return fQuitRequested; });
	fQuitRequested = false;
}

void HeadlessServer::QuitEventLoop()
{
	std::lock_guard lock(fMutex);
	fQuitRequested = true;
	fQuit.notify_all();
}

void HeadlessServer::ProcessEvents(bigtime_t)
{
	// Commands are applied as they are sent; nothing ever waits here.
}

std::vector<int32> HeadlessServer::Windows() const
{
	std::lock_guard lock(fMutex);
	std::vector<int32> tokens;
	for (const auto& [token, window] : fWindows)
		tokens.push_back(token);
	return tokens;
}

std::optional<HeadlessWindow> HeadlessServer::Window(int32 window) const
{
	std::lock_guard lock(fMutex);
	auto it = fWindows.find(window);
	if (it == fWindows.end())
		return std::nullopt;
	return it->second;
}

std::shared_ptr<const DisplayList> HeadlessServer::ViewList(int32 window, int32 view) const
{
	std::lock_guard lock(fMutex);
	auto it = fWindows.find(window);
	if (it == fWindows.end())
		return nullptr;
	auto v = it->second.views.find(view);
	return v == it->second.views.end() ? nullptr : v->second.list;
}

bool HeadlessServer::HasBitmap(int32 bitmap) const
{
	std::lock_guard lock(fMutex);
	return fBitmaps.count(bitmap) > 0;
}

int32 HeadlessServer::BitmapUploads(int32 bitmap) const
{
	std::lock_guard lock(fMutex);
	auto it = fBitmaps.find(bitmap);
	// ReleaseBitmap erases the count, so it starts again from 0 if the token is reused.
	return it == fBitmaps.end() ? 0 : it->second;
}

}
