/*
 * Sets up a file panel for choosing what to add to an archive and, when asked, builds a box of
 * options into its window: overwrite, compression level and encryption. The panel's window runs in
 * its own thread, so the constructor and the accessors take a PanelLock before touching its views.
 * The options may be absent, and each accessor then falls back to a plain answer or does nothing.
 */
#include "panels/AddPanel.h"

#include "kit/app/Application.h"
#include "kit/interface/Box.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Slider.h"
#include "kit/interface/Window.h"
#include "panels/PanelLayout.h"
#include "panels/PanelLock.h"
#include "runner/MessageCodes.h"

AddPanel::AddPanel(BHandler* target, bool withOptions, BRefFilter* filter, entry_ref*)
	:
	BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_FILE_NODE | B_DIRECTORY_NODE, true, nullptr,
		filter, true, true),
	fWindowMessenger(Window())
{
	// Without a target, the panel's choice and the option messages go to the application.
	BMessenger targetMessenger = target ? BMessenger(target) : be_app_messenger;
	SetTarget(targetMessenger);
	if (PanelLock lock{fWindowMessenger}) {
		BWindow* window = Window();
		panel_layout::Enlarge(window);
		BView* list = window->FindView("PoseView");
		BView* vertical = window->FindView("VScrollBar");
		// The box is placed by the frames of the file list and its scroll bar, so without either
		// view the panel stays a plain one.
		if (withOptions && list != nullptr && vertical != nullptr) {
			panel_layout::NarrowList(window);
			BRect frame(list->Frame().left, list->Frame().top, list->Frame().right + 10,
				vertical->Frame().bottom + 10);
			if (BBox* box = panel_layout::AddOptionsBox(window, frame)) {
				BView* background = window->ChildAt(0);
				const char* label = "Overwrite files without warning";
				// The label is measured in the background view's font to size the check box;
				// FitControl adjusts it once it is in the box.
				overAllChkbx = new BCheckBox(BRect(20, 30, 20 + background->StringWidth(label), 55),
					"dada", label, new BMessage(kMsgOverwriteOnAdd), B_FOLLOW_LEFT);
				overAllChkbx->SetTarget(targetMessenger);
				box->AddChild(overAllChkbx);
				panel_layout::FitControl(overAllChkbx);

				// Nine levels, 1 to 9, with one hash mark for each.
				levelSlider = new BSlider(BRect(20, 65, 200, 90), "_slider_", "Compression Level",
					new BMessage(kMsgCompressionLevel), 1, 9, B_TRIANGLE_THUMB, B_FOLLOW_LEFT);
				levelSlider->SetHashMarks(B_HASH_MARKS_TOP);
				levelSlider->SetHashMarkCount(9);
				levelSlider->SetLimitLabels("Min (faster)", "Max (slower)");
				levelSlider->SetBarColor(make_color(0, 110, 170, 255));
				levelSlider->SetTarget(targetMessenger);
				// The handler compresses at this level until told otherwise: the slider
				// must not show another.
				levelSlider->SetValue(kDefaultLevel);
				box->AddChild(levelSlider);
				const char* encrypt = "Encrypt with password";
				// This check box has no message, so a click tells nobody; its state is read
				// through Encrypt().
				encryptChkbx = new BCheckBox(BRect(20, 130, 20 + background->StringWidth(encrypt),
					150), "_encrypt_", encrypt, nullptr, B_FOLLOW_LEFT);
				box->AddChild(encryptChkbx);
				panel_layout::FitControl(encryptChkbx);
				// Comes last, after every control has been added and fitted.
				panel_layout::FitBox(window, box);
			}
		}
	}
	// The first lock ended with its block, so the title takes its own; it is set with or without
	// the options.
	if (PanelLock lock{fWindowMessenger})
		Window()->SetTitle("Select files or directories to add");
	SetButtonLabel(B_DEFAULT_BUTTON, "Add");
}

AddPanel::~AddPanel() = default;

// Does nothing when the window cannot be locked or the panel was made without options.
void AddPanel::SetOverAllChkbx(bool set)
{
	PanelLock lock(fWindowMessenger);
	if (lock && overAllChkbx != nullptr)
		overAllChkbx->SetValue(set ? B_CONTROL_ON : B_CONTROL_OFF);
}

void AddPanel::OverAllStatus(bool enabled)
{
	PanelLock lock(fWindowMessenger);
	if (lock && overAllChkbx != nullptr)
		overAllChkbx->SetEnabled(enabled);
}

// Without a slider or a lock the answer is kDefaultLevel, the value the slider itself starts at.
int32 AddPanel::CompressionLevel() const
{
	PanelLock lock(fWindowMessenger);
	return lock && levelSlider != nullptr ? levelSlider->Value() : kDefaultLevel;
}

// False also stands for a panel without options or a window that cannot be locked, so a true
// answer means the box was really ticked.
bool AddPanel::Encrypt() const
{
	PanelLock lock(fWindowMessenger);
	return lock && encryptChkbx != nullptr && encryptChkbx->Value() == B_CONTROL_ON;
}

void AddPanel::SetEncrypt(bool encrypt)
{
	PanelLock lock(fWindowMessenger);
	if (lock && encryptChkbx != nullptr)
		encryptChkbx->SetValue(encrypt ? B_CONTROL_ON : B_CONTROL_OFF);
}

// Reads the check box at the time of the call, with the same fallback to false as Encrypt().
bool AddPanel::OverwriteAll() const
{
	PanelLock lock(fWindowMessenger);
	return lock && overAllChkbx != nullptr && overAllChkbx->Value() == B_CONTROL_ON;
}
