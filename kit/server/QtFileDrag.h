#pragma once
// The Qt side of dragging files out (FileDrag.h): a drag whose "text/uri-list" is asked of
// the kit only when a drop target retrieves it. On the server's thread only.

#include <memory>

#include "kit/interface/ServerProtocol.h"

class QWidget;

namespace kit::qt {

// Begins the drag of a kStartFileDrag from the window's widget; it runs from the event loop,
// and its end is posted to the view as B_DRAG_ENDED.
void start_file_drag(QWidget* window, int32 windowToken, const ExtensionCommand& command);
// The kit's answer (kProvideFiles) to a drag's request.
void provide_drag_files(const ExtensionCommand& command);

}
