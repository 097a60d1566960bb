#pragma once
// Command codes the kit itself sends and understands.

#include "kit/support/SupportDefs.h"

enum : uint32 {
	B_QUIT_REQUESTED = FourCC("_QRQ"),
	B_REFS_RECEIVED = FourCC("_RRC"),
	B_ABOUT_REQUESTED = FourCC("_ABR"),
	B_READY_TO_RUN = FourCC("_RTR"),
	B_ARGV_RECEIVED = FourCC("_ARG"),
	B_CANCEL = FourCC("_CNC"),
	B_SIMPLE_DATA = FourCC("DATA"),
	B_SAVE_REQUESTED = FourCC("SAVE"),
	B_NO_REPLY_WHAT = FourCC("NONE"),
	B_REPLY = FourCC("RPLY"),
	B_PULSE = FourCC("PUSE"),
	B_MOUSE_DOWN = FourCC("_MDN"),
	B_MOUSE_UP = FourCC("_MUP"),
	B_MOUSE_MOVED = FourCC("_MMV"),
	B_KEY_DOWN = FourCC("_KYD"),
	B_KEY_UP = FourCC("_KYU"),
	B_MOUSE_WHEEL_CHANGED = FourCC("_MWC"),
	B_WINDOW_ACTIVATED = FourCC("_ACT"),
	B_WINDOW_MOVED = FourCC("_WMV"),
	B_WINDOW_RESIZED = FourCC("_WRS"),
	B_VALUE_CHANGED = FourCC("_VCH"),
	B_CONTROL_INVOKED = FourCC("CIVK"),
	B_CONTROL_MODIFIED = FourCC("CMOD"),
	// A drop took the files of a drag (BView::DragFiles): "drag" (int32). The view answers
	// with BView::ProvideDraggedFiles once they exist.
	B_COPY_TARGET = FourCC("DDCP"),
	// A drag of files ended: "drag" (int32), "accepted" (bool, a drop took it).
	B_DRAG_ENDED = FourCC("DDEN"),
};

// Queue capacity of a looper when none is given.
const int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

namespace kit {
// Asks the application, and from it its first window, to come to the front: the program
// was launched again while it ran.
constexpr uint32 kBringToFront = FourCC("_BTF");
}
