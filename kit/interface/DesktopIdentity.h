#pragma once
// How the program presents itself to the desktop: the name its desktop entry, its icon and
// its windows' class (WM_CLASS, the Wayland application id) go by, the name it is shown
// under (alerts are titled with it), and the pictures of its icon, which every window
// carries. main() sets it once, before the display server starts; read-only afterwards.

#include <memory>
#include <string>
#include <vector>

class BBitmap;

namespace kit {

struct DesktopIdentity {
	std::string name;
	std::string title;
	// The icon drawn at one or more sizes; the server scales the largest for larger ones.
	std::vector<std::shared_ptr<const BBitmap>> icons;
};

void set_desktop_identity(DesktopIdentity identity);
// Empty until set.
const DesktopIdentity& desktop_identity();

}
