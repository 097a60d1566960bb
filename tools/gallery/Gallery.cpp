// The gallery: a developer's look at every view and control of the interface kit.
//   gallery            the windows; the "Alert..." button opens an alert, "Pop-up menu..."
//                      a pop-up menu
//   gallery --alerts   also opens an information, a warning and a stop alert at once
//   gallery --question also asks the overwrite question over the first window
//   gallery --password also asks for a password, after a wrong one that decrypted to rubbish

#include <cstdio>
#include <cstring>

#include "dialogs/MiDial.h"
#include "dialogs/PasswordDial.h"
#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/server/DisplayServer.h"
#include "tools/gallery/GalleryWindow.h"
#include "tools/gallery/ProgramPieces.h"
#include "tools/gallery/SecondHalf.h"

namespace {

class GalleryApp final : public BApplication {
public:
	GalleryApp(bool alerts, bool question, bool password)
		: BApplication("application/x-vnd.veskzip-gallery"), fAlerts(alerts), fQuestion(question),
		  fPassword(password)
	{
	}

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
		if (fQuestion) {
			// Asked as the engine asks: from a thread of its own, which waits for the answer.
			static BRect over;
			over = window->Frame();
			thread_id asker = spawn_thread([](void*) -> status_t {
				(new MiDial("The file META-INF/maven/org.example/veskzip-sample/pom.properties "
					"already exists. Do you want to replace it?", over))->Adelante();
				return B_OK;
			}, "asking", B_NORMAL_PRIORITY, nullptr);
			resume_thread(asker);
		}
		if (fPassword) {
			thread_id asker = spawn_thread([](void*) -> status_t {
				PasswordQuestion question{PasswordQuestion::kReading, "veskzip-sample.zip",
					"veskzip-1.0/docs/Changes.md", "bad CRC 5480f9d8 (should be 232f4a38) "
					"(may instead be incorrect password)"};
				SecretBuffer typed;
				(new PasswordDial(question, &typed))->Go();
				return B_OK;
			}, "asking", B_NORMAL_PRIORITY, nullptr);
			resume_thread(asker);
		}
	}

	bool QuitRequested() override
	{
		stop_progress_run();
		return BApplication::QuitRequested();
	}

private:
	bool fAlerts;
	bool fQuestion;
	bool fPassword;
};

}

int main(int argc, char** argv)
{
	bool alerts = false, question = false, password = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--alerts") == 0) {
			alerts = true;
		} else if (strcmp(argv[i], "--question") == 0) {
			question = true;
		} else if (strcmp(argv[i], "--password") == 0) {
			password = true;
		} else {
			fprintf(stderr, "usage: gallery [--alerts] [--question] [--password]\n");
			return 2;
		}
	}
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	GalleryApp app(alerts, question, password);
	app.Run();
	return 0;
}
