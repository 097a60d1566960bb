#pragma once
// The protocol's extensions (menus, pop-up menus, tooltips, file drops) for whichever backend
// runs. start_display_server installs them before any window exists.

namespace kit {

class DisplayServer;

void install_server_extensions(DisplayServer* server);

}
