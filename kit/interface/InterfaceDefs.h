#pragma once
// Constants of the interface kit: colours and the system palette, drawing modes, resizing
// modes, view and window flags, looks and feels, mouse buttons, modifiers and keys.

#include "kit/support/SupportDefs.h"

struct rgb_color {
	uint8 red = 0;
	uint8 green = 0;
	uint8 blue = 0;
	uint8 alpha = 255;

	constexpr bool operator==(const rgb_color&) const = default;
	void set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255) { red = r; green = g; blue = b; alpha = a; }
};

constexpr rgb_color make_color(uint8 r, uint8 g, uint8 b, uint8 a = 255)
{
	return rgb_color{r, g, b, a};
}

// The colour that marks "no colour": a view whose view colour it is draws no background, and
// 32-bit bitmap pixels of this colour are not drawn in B_OP_OVER.
constexpr rgb_color B_TRANSPARENT_COLOR = {255, 0, 255, 0};
constexpr rgb_color B_TRANSPARENT_32_BIT = B_TRANSPARENT_COLOR;
// The palette index that B_CMAP8 bitmaps use for transparent pixels.
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 255;

// The system palette: 256 colours, every one opaque except index 255.
//   0..31    greys from black to white, level i = i * 255 / 31 (rounded)
//   32..247  a 6 x 6 x 6 colour cube, index 32 + 36 r + 6 g + b, levels 0, 51, ... 255
//   248..254 greys of the interface: 216, 232, 200, 184, 152, then (255, 203, 0), (0, 0, 128)
//   255      transparent (B_TRANSPARENT_COLOR)
// Pictures written as palette tables can name colours with these helpers.
namespace kit {
constexpr uint8 grey_index(int level) { return uint8(level < 0 ? 0 : level > 31 ? 31 : level); }
constexpr uint8 cube_index(int r, int g, int b) { return uint8(32 + 36 * r + 6 * g + b); }
const rgb_color& palette_color(uint8 index);
// The nearest opaque palette colour (squared distance of red, green and blue).
uint8 nearest_palette_index(rgb_color color);
}

enum color_space : uint32 {
	B_NO_COLOR_SPACE = 0,
	B_CMAP8 = 0x0004,   // one byte per pixel, an index into the system palette
	B_RGB32 = 0x0008,   // four bytes per pixel: blue, green, red, unused
	B_RGBA32 = 0x2008,  // four bytes per pixel: blue, green, red, alpha
	B_GRAY8 = 0x0002,   // one byte per pixel, a grey level
};

enum drawing_mode : uint32 {
	B_OP_COPY = 0,   // draws as given; a bitmap's transparent pixels take the low colour
	B_OP_OVER,       // like copy, but transparent pixels of bitmaps are not drawn
	B_OP_ERASE,      // draws in the low colour
	B_OP_INVERT,     // inverts what is beneath
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,      // averages each drawn pixel with what is beneath
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA,      // uses the colour's alpha channel
};

// Which colours a drawing call uses, as the patterns of the original platform did.
struct pattern {
	uint8 data[8];
	constexpr bool operator==(const pattern&) const = default;
};
constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// Resizing modes: how a view's edges follow its parent's when the parent is resized.
// Horizontally a view follows the left edge (default), the right edge, both, or the centre;
// vertically the top (default), the bottom, both, or the centre. Left|Right means both.
enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x0001,
	B_FOLLOW_RIGHT = 0x0002,
	B_FOLLOW_LEFT_RIGHT = 0x0003,
	B_FOLLOW_H_CENTER = 0x0004,
	B_FOLLOW_TOP = 0x0010,
	B_FOLLOW_BOTTOM = 0x0020,
	B_FOLLOW_TOP_BOTTOM = 0x0030,
	B_FOLLOW_V_CENTER = 0x0040,
	B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x0001 << 16,
	B_WILL_DRAW = 0x0002 << 16,
	B_PULSE_NEEDED = 0x0004 << 16,
	B_NAVIGABLE_JUMP = 0x0008 << 16,
	B_FRAME_EVENTS = 0x0010 << 16,
	B_NAVIGABLE = 0x0020 << 16,
	B_SUBPIXEL_PRECISE = 0x0040 << 16,
	B_DRAW_ON_CHILDREN = 0x0080 << 16,
	B_INPUT_METHOD_AWARE = 0x0100 << 16,
};

// Mouse event masks (SetMouseEventMask): with B_POINTER_EVENTS a view keeps getting the
// pointer's moves and its release after a press, wherever the pointer goes.
enum : uint32 {
	B_POINTER_EVENTS = 0x0001,
	B_KEYBOARD_EVENTS = 0x0002,
};

enum window_type : uint32 {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
};

enum window_look : uint32 {
	B_BORDERED_WINDOW_LOOK = 20,  // a border, no title tab
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,      // a border, no title tab, no close box
	B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel : uint32 {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,    // the application's other windows take no input meanwhile
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum : uint32 {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
};

enum : uint32 {
	B_CURRENT_WORKSPACE = 0,
	B_ALL_WORKSPACES = 0xffffffff,
};

// Mouse buttons (primary is the left button, secondary the right).
enum : uint32 {
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Transit codes of MouseMoved.
enum : uint32 {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW,
};

// Modifier keys. The command key is Ctrl on this desktop.
enum : uint32 {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080,
};

// Key bytes of KeyDown.
enum : uint8 {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_FUNCTION_KEY = 0x10,
};

// The "key" field of a B_FUNCTION_KEY press: which function key it was.
enum : int32 {
	B_F1_KEY = 0x02, B_F2_KEY, B_F3_KEY, B_F4_KEY, B_F5_KEY, B_F6_KEY, B_F7_KEY, B_F8_KEY,
	B_F9_KEY, B_F10_KEY, B_F11_KEY, B_F12_KEY,
};

enum alignment : uint32 {
	B_ALIGN_LEFT = 0,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER,
};

enum orientation : uint32 {
	B_HORIZONTAL = 0,
	B_VERTICAL,
};

enum border_style : uint32 {
	B_PLAIN_BORDER = 0,
	B_FANCY_BORDER,
	B_NO_BORDER,
};

// Colours of the interface, for views that want to look like the rest of the desktop.
enum color_which : uint32 {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_PANEL_TEXT_COLOR,
	B_DOCUMENT_BACKGROUND_COLOR,
	B_DOCUMENT_TEXT_COLOR,
	B_CONTROL_BACKGROUND_COLOR,
	B_CONTROL_TEXT_COLOR,
	B_CONTROL_BORDER_COLOR,
	B_CONTROL_HIGHLIGHT_COLOR,
	B_NAVIGATION_BASE_COLOR,
	B_MENU_BACKGROUND_COLOR,
	B_MENU_SELECTED_BACKGROUND_COLOR,
	B_MENU_ITEM_TEXT_COLOR,
	B_TOOLTIP_BACKGROUND_COLOR,
	B_TOOLTIP_TEXT_COLOR,
	B_SHINE_COLOR,
	B_SHADOW_COLOR,
	B_KEYBOARD_NAVIGATION_COLOR = B_NAVIGATION_BASE_COLOR,
};
rgb_color ui_color(color_which which);

namespace kit {
// The display server puts its style's colours in place of the kit's own (the selection
// highlight, for one) before any window is made.
void set_ui_color(color_which which, rgb_color color);
}

// Tints: below 1 lightens, above 1 darkens.
constexpr float B_LIGHTEN_MAX_TINT = 0.0f;
constexpr float B_LIGHTEN_2_TINT = 0.385f;
constexpr float B_LIGHTEN_1_TINT = 0.590f;
constexpr float B_NO_TINT = 1.0f;
constexpr float B_DARKEN_1_TINT = 1.147f;
constexpr float B_DARKEN_2_TINT = 1.295f;
constexpr float B_DARKEN_3_TINT = 1.407f;
constexpr float B_DARKEN_4_TINT = 1.555f;
constexpr float B_DARKEN_MAX_TINT = 2.0f;
rgb_color tint_color(rgb_color color, float tint);

// The modifier keys held at the last input the kit received.
uint32 modifiers();
