/*
 * Gives each question or message a new dialog of its own and starts it at once. The asking methods
 * return its answer; AskOver first looks for the owner's window, to pass its frame to the dialog.
 */
#include "dialogs/KitArchiveDialogs.h"

#include "dialogs/MiDial.h"
#include "dialogs/PasswordDial.h"
#include "kit/app/Messenger.h"
#include "kit/interface/Alert.h"

int32 KitArchiveDialogs::Ask(const std::string& question)
{
	return (new MiDial(question.c_str()))->Adelante();
}

int32 KitArchiveDialogs::AskOver(const BMessenger& owner, const std::string& question)
{
	// Only compared with the live windows: if none matches, over stays a default BRect and the
	// question is still asked.
	BLooper* looper = nullptr;
	owner.Target(&looper);
	BRect over;
	for (BWindow* window : kit::live_windows()) {
		if (static_cast<BLooper*>(window) != looper)
			continue;
		// A window busy for long (in an alert of its own, say) is not waited for.
		if (kit::lock_live_window(window, 500000)) {
			over = window->Frame();
			window->Unlock();
		}
		break;
	}
	return (new MiDial(question.c_str(), over))->Adelante();
}

void KitArchiveDialogs::Alert(AlertKind kind, const std::string& text)
{
	BAlert* alert = new BAlert("title", text.c_str(), "Cancel", nullptr, nullptr,
		B_WIDTH_AS_USUAL, kind == kStopAlert ? B_STOP_ALERT
			: kind == kInfoAlert ? B_INFO_ALERT : B_WARNING_ALERT);
	// Button 0 is the only one, so Escape does the same as clicking it.
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
}

bool KitArchiveDialogs::AskPassword(const PasswordQuestion& question, SecretBuffer* password)
{
	return (new PasswordDial(question, password))->Go();
}
