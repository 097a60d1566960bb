#pragma once
// The question a file panel asks before it makes a folder: the new folder's name, offered
// as a free "New Folder" name of the folder on show and selected, so that typing replaces
// it. "Create" (or Enter) sends the panel window the name as kFolderNamed with "name"
// (string); "Cancel", Escape or the close box send nothing. Modal to the application, as
// the panel is; it quits itself once answered.

#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"

class BTextControl;

class FolderNameWindow final : public BWindow {
public:
	// over: the panel's frame, which the window is centred over.
	FolderNameWindow(BMessenger panel, const char* proposed, BRect over);

	void MessageReceived(BMessage* message) override;

	static constexpr uint32 kFolderNamed = FourCC("fpNN");

private:
	BMessenger fPanel;
	BTextControl* fName;
};
