#pragma once
// The gallery's one window: every view and control of the interface kit, and a button that
// opens an alert.

#include "kit/interface/Alert.h"
#include "kit/interface/Window.h"

namespace gallery {

class GalleryWindow final : public BWindow {
public:
	GalleryWindow();
	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
};

// Opens an alert that answers the gallery window without blocking it.
void show_alert(alert_type type, BHandler* replyTo);

}
