#pragma once
// The protocol between the interface kit and the display server.
//
// Kit to server: ordered, asynchronous commands. Windows and views are named by their handler
// tokens. A view's drawing travels as a display list that the server keeps and replays
// whenever it must repaint, so an expose never waits for a looper. Bitmaps travel once.
//
// Server to kit: input becomes messages posted to the window's looper past its queue's bound
// (see "Input" below); the server never blocks on a looper. The kit finds the target view.
//
// Nothing here includes a toolkit header: the server library implements ServerLink.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/Font.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/support/Rect.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// Kit to server: display lists

enum class DrawOpKind : uint8 {
	StrokeLine,      // points[0] to points[1]
	LineArray,       // lines, each with its own colour
	StrokeRect,      // rect
	FillRect,
	StrokeRoundRect, // rect, radiusX, radiusY
	FillRoundRect,
	StrokeEllipse,   // rect
	FillEllipse,
	StrokeTriangle,  // points[0..2]
	FillTriangle,
	DrawString,      // text with its baseline starting at points[0], in font
	DrawBitmap,      // bitmap's source part into rect
	NativeControl,   // control, painted in the desktop's style within rect
};

struct LineSegment {
	BPoint from;
	BPoint to;
	rgb_color color;
};

// Standard controls drawn by the server's style; their behaviour stays in the kit.
enum class ControlKind : uint8 {
	Button,
	CheckBox,
	RadioButton,
	Slider,
	ProgressBar,
	GroupBox,       // a frame, with the label in its top edge when there is one
	Tab,            // one tab of a tab bar
	TabPanel,       // the frame under a tab bar
	HeaderSection,  // one column header of a list
	ScrollBar,
	TextField,      // the frame and text of a one-line text field
	Frame,          // a sunken frame (lists, text views)
};

// State bits of a native control.
constexpr uint32 kControlEnabled = 0x0001;
constexpr uint32 kControlPressed = 0x0002;  // held down by the pointer
constexpr uint32 kControlFocused = 0x0004;
constexpr uint32 kControlDefault = 0x0008;  // the window's default button
constexpr uint32 kControlHovered = 0x0010;
constexpr uint32 kControlSelected = 0x0020;  // a tab on show, a header sorted by
constexpr uint32 kControlVertical = 0x0040;  // sliders and scroll bars
constexpr uint32 kControlRaised = 0x0080;  // a group box or frame drawn raised instead of sunken
constexpr uint32 kControlPlain = 0x0100;  // a group box with a plain line instead of the style's frame
constexpr uint32 kControlDescending = 0x0200;  // a header sorted downwards
constexpr uint32 kControlSorted = 0x0400;  // a header that shows a sort indicator
constexpr uint32 kControlFirst = 0x0800;  // first tab / section
constexpr uint32 kControlLast = 0x1000;  // last tab / section

struct NativeControl {
	ControlKind kind = ControlKind::Button;
	uint32 state = kControlEnabled;
	int32 value = 0;            // check mark (0, 1, 2 for mixed), slider or bar position
	int32 minimum = 0;
	int32 maximum = 100;
	int32 step = 0;             // scroll bars: the page (proportion of the visible part)
	std::string label;
	std::string trailingLabel;  // progress bars: the text at the right end
	rgb_color color = B_TRANSPARENT_COLOR;  // a bar's colour, when not the style's; a box's behind its label
	float thickness = 0;        // a bar's thickness; 0 for the style's
};

struct DrawOp {
	DrawOpKind kind = DrawOpKind::FillRect;
	drawing_mode mode = B_OP_COPY;
	rgb_color color;        // the colour the call draws in (high, low or mixed by its pattern)
	rgb_color lowColor;     // bitmaps in copy mode: the colour of transparent pixels
	float penSize = 1;
	BRect rect;
	BRect source;           // bitmaps: the part of the bitmap drawn
	BPoint points[3];
	float radiusX = 0;
	float radiusY = 0;
	int32 font = -1;        // strings: index into DisplayList::fonts
	int32 bitmap = -1;      // bitmaps: the bitmap's server token
	std::string text;
	std::vector<LineSegment> lines;
	NativeControl control;
};

// What a view drew, in its own coordinates (the bounds' origin included).
struct DisplayList {
	std::vector<DrawOp> ops;
	std::vector<FontDescription> fonts;
};

// ---------------------------------------------------------------------------------------------
// Kit to server: commands

struct WindowDescription {
	BRect frame;            // screen coordinates, edges inclusive
	std::string title;      // as shown by the desktop
	int32 transientFor = -1;  // the window it stands above, -1 for none
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	float minWidth = 0;
	float maxWidth = 32768;
	float minHeight = 0;
	float maxHeight = 32768;
};

// The pointer as the server last saw it over a window, for GetMouse without waiting on a
// message. The server writes it before each input message it posts.
struct WindowInput {
	std::mutex mutex;
	BPoint where;           // window coordinates
	uint32 buttons = 0;
	uint32 modifiers = 0;
};

struct ViewDescription {
	int32 parent = -1;      // -1: the window's top view
	std::string name;
	BRect frame;            // in the parent's coordinates
	BPoint origin;          // the left-top of the view's bounds (its scroll position)
	rgb_color viewColor = B_TRANSPARENT_COLOR;
	uint32 flags = 0;
	bool hidden = false;
};

struct CreateWindow {
	int32 window;
	WindowDescription description;
	std::shared_ptr<LooperPort> port;     // where input goes
	std::shared_ptr<WindowInput> input;
};
struct UpdateWindow {
	int32 window;
	WindowDescription description;
};
struct ShowWindow {
	int32 window;
	bool shown;
};
struct ActivateWindow {
	int32 window;
};
struct DestroyWindow {
	int32 window;
};
struct CreateView {
	int32 window;
	int32 view;
	int32 before;           // the sibling it goes below in drawing order; -1: on top
	ViewDescription description;
};
struct UpdateView {
	int32 window;
	int32 view;
	ViewDescription description;
};
struct DestroyView {
	int32 window;
	int32 view;             // and its children
};
struct SetDisplayList {
	int32 window;
	int32 view;
	std::shared_ptr<const DisplayList> list;
};
struct UploadBitmap {
	int32 bitmap;
	int32 width;
	int32 height;
	color_space space;
	int32 bytesPerRow;
	std::shared_ptr<const std::vector<uint8>> bits;
};
struct ReleaseBitmap {
	int32 bitmap;
};

// A reply to a synchronous command. The kit thread waits with a kill-aware wait; the server
// posts the reply and never waits itself.
class ServerReply {
public:
	void Post(BMessage reply);
	// True with the reply, false at the deadline (system_time based). A killed thread unwinds.
	bool Wait(bigtime_t deadline, BMessage* reply);
	bool IsPosted();

private:
	std::mutex fMutex;
	std::condition_variable fPosted;
	bool fDone = false;
	BMessage fReply;
};

// Commands that parts of the kit add without changing this header (menus, tooltips, drop
// targets, native text fields): a code, the window and view concerned, and a message.
struct ExtensionCommand {
	uint32 what;
	int32 window = -1;
	int32 view = -1;
	BMessage message;
	std::shared_ptr<ServerReply> reply;  // for synchronous ones
};

using ServerCommand = std::variant<CreateWindow, UpdateWindow, ShowWindow, ActivateWindow,
	DestroyWindow, CreateView, UpdateView, DestroyView, SetDisplayList, UploadBitmap,
	ReleaseBitmap, ExtensionCommand>;

// ---------------------------------------------------------------------------------------------
// Server to kit: input
//
// Posted to the window's looper (past the queue's bound), addressed to the window itself:
//   B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED: "when" int64, "where" BPoint in window
//     coordinates, "buttons" int32, "modifiers" int32, "clicks" int32 (downs). The window
//     replaces "where" with the target view's coordinates and keeps "be:window_where".
//   B_MOUSE_WHEEL_CHANGED: "where" as above, "be:wheel_delta_x", "be:wheel_delta_y" float
//     (one notch is 1, positive is down and right).
//   B_KEY_DOWN, B_KEY_UP: "bytes" string (UTF-8, or one of the key bytes of InterfaceDefs.h),
//     "byte" int8, "key" int32 (the desktop's key code), "raw_char" int32, "modifiers" int32.
//   B_WINDOW_RESIZED: "width", "height" float (Width() and Height(), edges inclusive).
//   B_WINDOW_MOVED: "where" BPoint, the frame's new left-top on the screen.
//   B_WINDOW_ACTIVATED: "active" bool.
//   B_QUIT_REQUESTED: the close box.
// Extensions post their own messages, addressed to a view by setting its token as target.
constexpr const char* kWindowWhereField = "be:window_where";

// Posts input to a window, past its queue's bound, never blocking.
void post_input(const std::shared_ptr<LooperPort>& port, BMessage message, int32 targetToken = -1);

// ---------------------------------------------------------------------------------------------
// The link the kit talks through.

enum class FontRole : uint8 { Plain, Bold, Fixed };

class ServerLink {
public:
	virtual ~ServerLink() = default;
	// Queues a command; called by kit threads with the window concerned locked.
	virtual void Send(ServerCommand command) = 0;
	// Answered on the calling thread.
	virtual float StringWidth(const FontDescription& font, std::string_view text) = 0;
	virtual font_height FontHeight(const FontDescription& font) = 0;
	virtual FontDescription DefaultFont(FontRole role) = 0;
	virtual BRect ScreenFrame() = 0;
};

// The installed link. Without one, the kit uses a detached link that keeps nothing and
// measures text with the headless fixed advance, so a window works in any unit test.
void set_server_link(ServerLink* link);
ServerLink* server_link();

// The headless metrics, shared by the detached link and the headless server: every character
// (UTF-8 code point) advances size / 2 pixels.
float headless_string_width(const FontDescription& font, std::string_view text);
font_height headless_font_height(const FontDescription& font);

}
