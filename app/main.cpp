// VeskZip: veskzip [FILE]. A file given while the program runs goes to the running one.

#include "app/ZipApp.h"
#include "dialogs/KitArchiveDialogs.h"
#include "kit/app/InstanceLink.h"
#include "kit/server/DisplayServer.h"

int main(int argc, char** argv)
{
	if (std::optional<int> handedOver = kit::hand_over_launch(ZipApp::kSignature, argc, argv))
		return *handedOver;
	ZipApp::PresentToDesktop();
	// Qt is given none of the arguments: a path is never read as one of its options.
	if (kit::start_display_server() == nullptr)
		return 1;
	// Without them the engine would ask on standard error and take every answer as Cancel.
	static KitArchiveDialogs dialogs;
	SetDefaultArchiveDialogs(&dialogs);
	ZipApp app;
	app.SetArgs(argc, argv);
	app.Run();
	return 0;
}
