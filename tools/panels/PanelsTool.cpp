// The program's file panels and its preferences window, each as the main window shows it:
//   panels [add] [destination] [create] [prefs] [password] [encrypt] [newfolder]
//        the named ones, every one when none is named; prefs opens the window twice, on each
//        of its tabs; newfolder is the destination panel asking for a new folder's name
// Their replies are printed on standard output. The preferences are the user's own: run it
// with XDG_CONFIG_HOME pointing elsewhere to leave them alone.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/app/Application.h"
#include "kit/interface/Control.h"
#include "kit/interface/TabView.h"
#include "kit/interface/Window.h"
#include "kit/server/DisplayServer.h"
#include "dialogs/PasswordDial.h"
#include "panels/AddPanel.h"
#include "panels/CreatePanel.h"
#include "panels/MiFilePanel.h"
#include "panels/TDirFilter.h"
#include "panels/ZipFilter.h"
#include "prefs/PrefsDial.h"
#include "prefs/Preference.h"

namespace {

class PanelsApp final : public BApplication {
public:
	explicit PanelsApp(std::vector<std::string> shown)
		: BApplication("application/x-vnd.veskzip-panels"), fShown(std::move(shown))
	{
	}

	void ReadyToRun() override
	{
		float left = 20;
		for (const std::string& name : fShown) {
			BFilePanel* panel = nullptr;
			if (name == "add") {
				auto* add = new AddPanel(this, true, nullptr, nullptr);
				add->Show();
				panel = add;
			} else if (name == "destination" || name == "newfolder") {
				auto* destination = new MiFilePanel(this, true, &fDirFilter, nullptr);
				destination->OnlySelStatus(true);
				destination->SetOnlySelChkbx(true);
				panel = destination;
			} else if (name == "prefs") {
				for (int32 tab = 0; tab < 2; tab++) {
					auto* window = new PrefsDial(&fPrefs, this);
					window->Lock();
					if (auto* tabs = dynamic_cast<BTabView*>(window->FindView("tab_view")))
						tabs->Select(tab);
					window->MoveTo(left, 40);
					left += window->Frame().Width() + 20;
					window->Unlock();
					window->Adelante();
				}
			} else if (name == "password" || name == "encrypt") {
				PasswordQuestion question;
				question.archive = "photos 2026.zip";
				if (name == "password") {
					question.entry = "holidays/beach [1].jpg";
					question.verdict = "password incorrect";
				} else {
					question.purpose = PasswordQuestion::kEncrypting;
				}
				auto* window = new PasswordDial(question, &fPassword);
				window->Lock();
				window->MoveTo(left, 40);
				left += window->Frame().Width() + 20;
				window->Unlock();
				window->Show();
			} else if (name == "create") {
				auto* create = new CreatePanel(this, new ZipFilter);
				create->Show();
				panel = create;
			}
			if (panel && panel->Window()) {
				panel->Window()->Lock();
				panel->Window()->MoveTo(left, 40);
				left += panel->Window()->Frame().Width() + 20;
				if (name == "newfolder") {
					if (auto* button = dynamic_cast<BControl*>(
							panel->Window()->FindView("new folder button")))
						button->Invoke();
				}
				panel->Window()->Unlock();
			}
		}
	}

	void MessageReceived(BMessage* message) override
	{
		printf("%s\n", FourCCString(message->what).c_str());
		message->PrintToStream();
		fflush(stdout);
	}

private:
	std::vector<std::string> fShown;
	TDirFilter fDirFilter;
	SecretBuffer fPassword;
	Preference fPrefs{"application/x-vnd.Be-veskZip"};
};

}

int main(int argc, char** argv)
{
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	std::vector<std::string> shown;
	for (int i = 1; i < argc; i++) {
		std::string name = argv[i];
		if (name != "add" && name != "destination" && name != "create" && name != "prefs"
			&& name != "password" && name != "encrypt" && name != "newfolder") {
			fprintf(stderr, "usage: panels [add] [destination] [create] [prefs] [password] "
				"[encrypt] [newfolder]\n");
			return 2;
		}
		shown.push_back(name);
	}
	if (shown.empty())
		shown = {"add", "destination", "create", "prefs"};
	PanelsApp app(std::move(shown));
	app.Run();
	return 0;
}
