#pragma once
// The Qt backend's menus, pop-up menus, tooltips and file drops. A window's menu bar is a
// real QMenuBar over the kit view's frame; a pop-up menu is a QMenu whose pick or dismissal
// answers the waiting kit thread; tooltips are looked up by the views under the pointer; file
// URLs dropped on a window become one B_SIMPLE_DATA. Everything here runs on the server's
// (main) thread and only posts to loopers.

namespace kit::qt {

class QtServer;

// Registers the extension handlers and watches the server's windows for tooltips and drops.
void install_qt_extensions(QtServer* server);

}
