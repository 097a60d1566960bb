/*
 * Lays out the sample controls in labelled boxes on one grey background view and reports on
 * standard output what is done with them. The constructor builds everything; afterwards the window
 * works only through messages. Controls post one shared message code, the alert button posts
 * another, and an alert's answer comes back as a third, all handled in MessageReceived. Closing
 * the window asks the whole application to quit.
 */
#include "tools/gallery/GalleryWindow.h"

#include <cstdio>

#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Invoker.h"
#include "kit/interface/RadioButton.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "tools/gallery/GalleryViews.h"

namespace gallery {

namespace {

constexpr uint32 kShowAlert = FourCC("galt");
constexpr uint32 kAlertAnswered = FourCC("gans");
constexpr uint32 kControlUsed = FourCC("gctl");

// The label doubles as the view's name, and a null label leaves the box without one. The caller
// must add the box to a parent, which then owns it.
BBox* box(BRect frame, const char* label, border_style border = B_FANCY_BORDER)
{
	auto* b = new BBox(frame, label, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS, border);
	if (label != nullptr)
		b->SetLabel(label);
	b->SetViewColor(216, 216, 216);
	return b;
}

}

// Both tables are indexed by the alert type's own value, so the empty strings keep the places of
// types not used here: B_WARNING_ALERT is 3 and picks the replace question, B_STOP_ALERT is 4 and
// picks the write error.
void show_alert(alert_type type, BHandler* replyTo)
{
	const char* texts[] = {"", "The archive was listed: 12 entries.", "",
		"An entry of that name already exists. Do you want to replace it?",
		"Write error. Disk full?"};
	const char* titles[] = {"", "Information", "", "Warning", "Stop"};
	BAlert* alert;
	if (type == B_WARNING_ALERT)
		alert = new BAlert(titles[type], texts[type], "Cancel", "No", "Yes", B_WIDTH_AS_USUAL,
			B_OFFSET_SPACING, type);
	else
		alert = new BAlert(titles[type], texts[type], "Accept", nullptr, nullptr,
			B_WIDTH_AS_USUAL, B_EVEN_SPACING, type);
	// Escape presses button 0, which is Cancel in the warning and Accept in the other alerts.
	alert->SetShortcut(0, B_ESCAPE);
	// Go with an invoker returns at once, and the pressed button's index arrives later at replyTo
	// in the field "which".
	alert->Go(new BInvoker(new BMessage(kAlertAnswered), replyTo));
}

GalleryWindow::GalleryWindow()
	: BWindow(BRect(60, 60, 659, 479), "Gallery", B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
{
	// The order is minimum width, maximum width, minimum height, maximum height.
	SetSizeLimits(400, 2000, 300, 2000);
	auto* background = new BView(Bounds(), "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(216, 216, 216);
	AddChild(background);

	BBox* buttons = box(BRect(10, 10, 199, 150), "Buttons");
	background->AddChild(buttons);
	auto* ok = new BButton(BRect(12, 22, 94, 45), "default", "Default", new BMessage(kControlUsed));
	buttons->AddChild(ok);
	// The box already hangs in the window by now, so the button has a window in which to become
	// the default.
	ok->MakeDefault(true);
	buttons->AddChild(new BButton(BRect(100, 22, 177, 45), "normal", "Normal", new BMessage(kControlUsed)));
	auto* disabled = new BButton(BRect(12, 56, 94, 79), "disabled", "Disabled", new BMessage(kControlUsed));
	disabled->SetEnabled(false);
	buttons->AddChild(disabled);
	buttons->AddChild(new BButton(BRect(100, 56, 177, 79), "alert", "Alert...", new BMessage(kShowAlert)));
	// It has no message, so a click reports nothing; the value of 1 alone gives it the pressed
	// look.
	auto* pressed = new BButton(BRect(12, 90, 177, 113), "pressed", "Held down", nullptr);
	pressed->SetValue(1);
	buttons->AddChild(pressed);

	BBox* checks = box(BRect(210, 10, 399, 150), "Check boxes");
	background->AddChild(checks);
	auto* on = new BCheckBox(BRect(10, 22, 180, 39), "on", "Apply to all", new BMessage(kControlUsed));
	on->SetValue(B_CONTROL_ON);
	checks->AddChild(on);
	checks->AddChild(new BCheckBox(BRect(10, 44, 180, 61), "off", "Junk paths", new BMessage(kControlUsed)));
	// Off limits to the user yet switched on, to show the disabled look together with a check
	// mark.
	auto* offDisabled = new BCheckBox(BRect(10, 66, 180, 83), "off disabled", "Make zip file old",
		new BMessage(kControlUsed));
	offDisabled->SetEnabled(false);
	offDisabled->SetValue(B_CONTROL_ON);
	checks->AddChild(offDisabled);

	BBox* radios = box(BRect(410, 10, 589, 150), "Radio buttons");
	background->AddChild(radios);
	const char* choices[] = {"Same folder", "Use", "Ask every time"};
	for (int i = 0; i < 3; i++) {
		auto* radio = new BRadioButton(BRect(10, 22 + 22 * i, 170, 39 + 22 * i), choices[i],
			choices[i], new BMessage(kControlUsed));
		radios->AddChild(radio);
		// Radio buttons under one parent form a group, so the first is switched on once it is in
		// the box.
		if (i == 0)
			radio->SetValue(B_CONTROL_ON);
	}

	BBox* texts = box(BRect(10, 160, 299, 300), "Text");
	background->AddChild(texts);
	const alignment aligns[] = {B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT};
	const char* alignNames[] = {"String view, left", "centred", "right"};
	for (int i = 0; i < 3; i++) {
		auto* string = new BStringView(BRect(10, 20 + 17 * i, 279, 35 + 17 * i), alignNames[i],
			alignNames[i]);
		string->SetAlignment(aligns[i]);
		texts->AddChild(string);
	}
	// The text rectangle is in the view's own coordinates and fills it: 279 - 10 = 269 wide and
	// 130 - 74 = 56 high.
	auto* text = new BTextView(BRect(10, 74, 279, 130), "_text_", BRect(0, 0, 269, 56),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	text->SetViewColor(255, 255, 255);
	text->SetWordWrap(true);
	text->MakeEditable(false);
	text->SetText("A text view wraps its words inside the text rectangle; lines that do not "
		"fit are cut off at the bottom of the view.");
	texts->AddChild(text);

	BBox* plain = box(BRect(310, 160, 449, 230), "Plain border", B_PLAIN_BORDER);
	background->AddChild(plain);
	plain->AddChild(new BStringView(BRect(8, 24, 130, 40), "plain text", "A plain frame"));
	BBox* none = box(BRect(460, 160, 589, 230), nullptr, B_NO_BORDER);
	// A darker grey than the background's 216, since without a border nothing else would show
	// where the box ends.
	none->SetViewColor(200, 200, 200);
	background->AddChild(none);
	none->AddChild(new BStringView(BRect(8, 24, 120, 40), "no border", "No border at all"));
	BBox* unlabelled = box(BRect(310, 240, 589, 300), nullptr);
	background->AddChild(unlabelled);
	// The frame spans 32 by 32 pixels, both ends counted, which is exactly one picture.
	unlabelled->AddChild(new AnimationView(BRect(10, 14, 41, 45)));
	unlabelled->AddChild(new BStringView(BRect(50, 20, 270, 36), "animated",
		"Fancy border without a label; pulses"));

	BBox* drawing = box(BRect(10, 310, 589, 409), "Drawing");
	background->AddChild(drawing);
	drawing->AddChild(new DrawingView(BRect(8, 18, 571, 95)));

	// In microseconds: five pulses a second, so the four frames of the animation take 0.8 seconds.
	// Without a pulse rate the animation would not be driven.
	SetPulseRate(200000);
}

void GalleryWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kShowAlert:
			show_alert(B_WARNING_ALERT, this);
			break;
		case kAlertAnswered:
			printf("alert answered: button %d\n", int(message->GetInt32("which", -1)));
			break;
		// The invoking control puts a pointer to itself in the message. Controls without this
		// message code, such as the held-down button, never get here.
		case kControlUsed: {
			auto* control = static_cast<BControl*>(message->GetPointer("source"));
			if (control != nullptr)
				printf("%s: value %d\n", control->Label(), int(control->Value()));
			break;
		}
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool GalleryWindow::QuitRequested()
{
	// Posted rather than called, so the application handles it on its own thread and can end the
	// progress run in its QuitRequested before it leaves.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

}
