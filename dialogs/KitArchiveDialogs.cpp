#include "dialogs/KitArchiveDialogs.h"

#include "dialogs/MiDial.h"
#include "kit/interface/Alert.h"

int32 KitArchiveDialogs::Ask(const std::string& question)
{
	return (new MiDial(question.c_str()))->Adelante();
}

void KitArchiveDialogs::Alert(AlertKind kind, const std::string& text)
{
	BAlert* alert = new BAlert("title", text.c_str(), "Cancel", nullptr, nullptr,
		B_WIDTH_AS_USUAL, kind == kStopAlert ? B_STOP_ALERT
			: kind == kInfoAlert ? B_INFO_ALERT : B_WARNING_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
}
