/*
 * Builds a page of check boxes and keeps a bool behind each, so that the values can be read
 * without asking the controls. Code sets a value through a setter, which stores it and marks the
 * control; a user's click comes back as a message, and MessageReceived() brings the stored value
 * up to date. The controls send to target, not to this view, so target has to pass the messages
 * on.
 */
#include "prefs/ComprPrefView.h"

#include <cstdio>

#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/RadioButton.h"
#include "prefs/PrefControls.h"
#include "runner/MessageCodes.h"

using namespace pref_controls;

ComprPrefView::ComprPrefView(BRect frame, BHandler* target)
	:
	BView(frame, "_optsB_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	target(target)
{
	SetViewColor(217, 217, 217);
	BBox* options = AddBox(this, "Useful Options", BRect(15, 21, 245, 147), BPoint(5, 5));
	junkPathBox = AddCheckBox(options, "_tetra_", "Junk (don't record) directory names",
		BRect(9, 19, 218, 36), kMsgJunkDirNames, target);
	makeOldBox = AddCheckBox(options, "_penta_", "Make zip file as old as latest entry",
		BRect(9, 39, 218, 46), kMsgMakeOld, target);
	delFilesBox = AddCheckBox(options, "_hexa_", "Delete original files after compression",
		BRect(9, 59, 218, 66), kMsgDeleteOriginals, target);
	addDirsBox = AddCheckBox(options, "_hepta_", "Do not add directory entries",
		BRect(9, 79, 218, 86), kMsgNoDirEntries, target);
	fullPathsBox = AddCheckBox(options, "_full_", "Store full paths", BRect(9, 99, 218, 106),
		kMsgStoreFullPaths, target);

	// Nothing on show sets "freshen": the box and its buttons stay hidden, the value is kept.
	BBox* update = AddBox(this, "Destination folder", BRect(15, 21, 245, 97), BPoint(5, 130));
	addNewRadio = AddRadioButton(update, "_octa_", "Update changed entries and add new ones",
		BRect(9, 19, 225, 36), kMsgUpdateAndAdd, target);
	freshenRadio = AddRadioButton(update, "_nona_", "Update changed entries ",
		BRect(9, 45, 218, 62), kMsgFreshen, target);
	freshenRadio->Hide();
	FitBoxes(options, update);
	update->Hide();

	AddAcceptAndCancel(this, target);
	// The fields already hold these values from their initializers; the calls make the controls
	// show the same.
	SetFreshen(false);
	SetMakeOld(true);
}

ComprPrefView::~ComprPrefView() = default;

void ComprPrefView::SetJunkPath(bool value)
{
	junkPath = value;
	SetMark(junkPathBox, value);
}

void ComprPrefView::SetMakeOld(bool value)
{
	makeOld = value;
	SetMark(makeOldBox, value);
}

void ComprPrefView::SetDelFiles(bool value)
{
	delFiles = value;
	SetMark(delFilesBox, value);
}

// True goes with the set box "Do not add directory entries", so it means leaving them out,
// whatever the name suggests.
void ComprPrefView::SetAddDirs(bool value)
{
	addDirs = value;
	SetMark(addDirsBox, value);
}

void ComprPrefView::SetStoreFullPaths(bool value)
{
	storeFullPaths = value;
	SetMark(fullPathsBox, value);
}

void ComprPrefView::SetFreshen(bool value)
{
	freshen = value;
	// Marks the chosen button of the pair; a radio button that is set clears its siblings in the
	// same box, so the other needs no call.
	SetMark(value ? freshenRadio : addNewRadio, true);
}

void ComprPrefView::MessageReceived(BMessage* message)
{
	fputs("estoy aqui\n", stdout);
	switch (message->what) {
		case kMsgJunkDirNames:
			TakeMark(message, junkPathBox, &junkPath);
			break;
		case kMsgMakeOld:
			TakeMark(message, makeOldBox, &makeOld);
			break;
		case kMsgDeleteOriginals:
			TakeMark(message, delFilesBox, &delFiles);
			break;
		case kMsgNoDirEntries:
			TakeMark(message, addDirsBox, &addDirs);
			break;
		case kMsgStoreFullPaths:
			TakeMark(message, fullPathsBox, &storeFullPaths);
			break;
		// For the radio buttons the message itself tells the choice, so no mark is read.
		case kMsgFreshen:
			freshen = true;
			break;
		case kMsgUpdateAndAdd:
			freshen = false;
			break;
		default:
			break;
	}
}
