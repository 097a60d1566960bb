#pragma once
// Dragging files out of a window (kStartFileDrag), on the Qt backend. The drag offers the
// desktop "text/uri-list" with nothing behind it until a drop target asks for the list: then
// the view that began the drag is sent B_COPY_TARGET, and the server's own events go on while
// it waits for kProvideFiles. A drop refused asks nothing. No Qt in this header: tests of the
// whole program stand in for the desktop's drop target through it.

#include <functional>
#include <string>
#include <vector>

namespace kit {

// What a drop target does with a drag, in place of the desktop's (the other program a
// drop lands in): it sees the formats offered, may take the files (which asks the view for
// them and waits) and tells whether it dropped. Runs on the server's thread; none restores
// the desktop.
using TakeFiles = std::function<std::vector<std::string>()>;
using DropTargetStandIn = std::function<bool(const std::vector<std::string>& formats,
	const TakeFiles& take)>;
void set_drop_target_stand_in(DropTargetStandIn standIn);

}
