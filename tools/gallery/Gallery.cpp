// The gallery: a developer's look at every view and control of the interface kit.
//   gallery            the windows; the "Alert..." button opens an alert, "Pop-up menu..."
//                      a pop-up menu
//   gallery --alerts   also opens an information, a warning and a stop alert at once

#include <cstdio>
#include <cstring>

#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/server/DisplayServer.h"
#include "tools/gallery/GalleryWindow.h"
#include "tools/gallery/ProgramPieces.h"
#include "tools/gallery/SecondHalf.h"

namespace {

class GalleryApp final : public BApplication {
public:
	explicit GalleryApp(bool alerts) : BApplication("application/x-vnd.veskzip-gallery"), fAlerts(alerts) {}

	void ReadyToRun() override
	{
		auto* window = new gallery::GalleryWindow;
		window->Show();
		BWindow* second = show_second_half_gallery(window->Frame().right + 20, window->Frame().top);
		show_program_pieces(second->Frame().right + 20, window->Frame().top);
		if (fAlerts) {
			for (alert_type type : {B_INFO_ALERT, B_WARNING_ALERT, B_STOP_ALERT})
				gallery::show_alert(type, window);
		}
	}

	bool QuitRequested() override
	{
		stop_progress_run();
		return BApplication::QuitRequested();
	}

private:
	bool fAlerts;
};

}

int main(int argc, char** argv)
{
	bool alerts = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--alerts") == 0) {
			alerts = true;
		} else {
			fprintf(stderr, "usage: gallery [--alerts]\n");
			return 2;
		}
	}
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	GalleryApp app(alerts);
	app.Run();
	return 0;
}
