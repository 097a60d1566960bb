/*
 * Turns the message about a finished archive test into a window that reports it. The constructor
 * works from top to bottom: has_failures decides the window's size and whether there is a list,
 * Summary words the result, and y moves down past each part to place the next. Once shown, the
 * window runs on its own thread, where the button and Escape both arrive as kClose and end in
 * Quit.
 */
#include "dialogs/TestResultWindow.h"

#include <algorithm>

#include "dialogs/ShownTitles.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/View.h"
#include "kit/support/QuantityText.h"

namespace {

const uint32 kClose = FourCC("tsOK");
const float kMargin = 10;
const BRect kFrame(120, 120, 559, 229);
const BRect kFrameWithList(120, 120, 719, 519);

// The list's rows are its own: it deletes them as it goes.
class OwningList final : public ColumnListView {
public:
	using ColumnListView::ColumnListView;
	~OwningList() override
	{
		// The rows are noted first and taken out of the list before they are deleted, so the list
		// never holds a pointer to a deleted row.
		std::vector<CLVListItem*> rows;
		for (int32 i = 0; i < CountItems(); i++)
			rows.push_back(ItemAt(i));
		MakeEmpty();
		for (CLVListItem* row : rows)
			delete row;
	}
};

std::string entries_text(int64 count)
{
	return kit::count_text(count) + (count == 1 ? " entry" : " entries");
}

bool has_failures(const BMessage& result)
{
	// "more" counts failures that are not named in the message, so either field alone is enough to
	// call for the list.
	return result.HasData("name", B_STRING_TYPE) || result.GetInt32("more", 0) > 0;
}

}

std::string TestResultWindow::Summary(const BMessage& result)
{
	int32 entries = result.GetInt32("entries", 0);
	int32 sound = result.GetInt32("sound", 0);
	// Fields that are absent read as 0 or as empty text. No entries but some words from unzip
	// means that the test itself failed; no entries and no words gives "No errors in 0 entries".
	if (entries == 0 && result.GetString("archive", "")[0] != '\0')
		return "unzip could not test the archive:";
	if (!has_failures(result) && sound == entries)
		return "No errors in " + entries_text(entries);
	// With 12 entries of which 9 are sound: "Errors in 3 of 12 entries".
	return "Errors in " + kit::count_text(entries - sound) + " of " + entries_text(entries);
}

TestResultWindow::TestResultWindow(const BMessage& result, const char* archiveName)
	:
	BWindow(has_failures(result) ? kFrameWithList : kFrame, kTitle, B_TITLED_WINDOW,
		B_NOT_ZOOMABLE)
{
	SetShownTitle(TestResultsTitle().c_str());
	SetSizeLimits(320, 4000, 100, 4000);
	BRect bounds = Bounds();
	auto* background = new BView(bounds, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);

	float line = background->LineHeight();
	float y = kMargin;
	auto* name = new BStringView(BRect(kMargin, y, bounds.right - kMargin, y + line),
		"archive", archiveName, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	background->AddChild(name);
	y += line + 4;
	auto* summary = new BStringView(BRect(kMargin, y, bounds.right - kMargin, y + line),
		"summary", Summary(result).c_str(), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	background->AddChild(summary);
	y += line + 8;

	float buttonTop = bounds.bottom - kMargin - 24;
	std::string archiveWords = result.GetString("archive", "");
	if (!archiveWords.empty()) {
		// As many lines as the words take at this width, a few at most above a list.
		BRect frame(kMargin, y, bounds.right - kMargin, y + 6 * line + 4);
		// The text rectangle is in the view's own coordinates, hence the move to 0, 0 before the
		// inset.
		auto* words = new BTextView(frame, "archive words", frame.OffsetToCopy(0, 0)
			.InsetByCopy(2, 2), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
		words->SetWordWrap(true);
		words->SetText(archiveWords.c_str());
		words->MakeEditable(false);
		words->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		background->AddChild(words);
		int32 lines = words->CountLines();
		// At 15 pixels a line, nine lines get 94 pixels above a list, which is six lines and 4
		// over, but the full 139 without one.
		float height = float(has_failures(result) ? std::min<int32>(lines, 6) : lines) * line + 4;
		words->ResizeTo(frame.Width(), height);
		words->SetTextRect(BRect(2, 2, frame.Width() - 2, height - 2));
		y += height + 8;
		if (!has_failures(result)) {
			// Without a list the window's height follows the text. The bounds and the button's top
			// must be taken again, as the button below is placed by them.
			ResizeTo(bounds.Width(), y + 24 + kMargin);
			bounds = Bounds();
			buttonTop = bounds.bottom - kMargin - 24;
		}
	}

	if (has_failures(result)) {
		CLVContainerView* container = nullptr;
		// The list's constructor hands back the container around it; that container, not the list,
		// is what is added to the background.
		fList = new OwningList(BRect(kMargin, y, bounds.right - kMargin, buttonTop - 8), &container,
			"failures", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_SINGLE_SELECTION_LIST, false, true,
			true, true, B_FANCY_BORDER);
		fList->AddColumn(new CLVColumn("Entry", 220, CLV_SORT_KEYABLE, 60));
		fList->AddColumn(new CLVColumn("What unzip said", 340, CLV_SORT_KEYABLE, 60));
		fList->SetSortFunction(&CLVEasyItem::CompareItems);
		const char* entry = nullptr;
		const char* words = nullptr;
		// Name and words with the same index belong together; the loop ends at the first index
		// where either is missing.
		for (int32 i = 0; result.FindString("name", i, &entry) == B_OK
				&& result.FindString("words", i, &words) == B_OK; i++) {
			auto* row = new CLVEasyItem();
			row->SetColumnContent(0, entry);
			row->SetColumnContent(1, words);
			fList->AddItem(row);
		}
		if (int32 more = result.GetInt32("more", 0); more > 0) {
			auto* row = new CLVEasyItem();
			// Five unnamed failures read "... and 5 entries more"; the second column stays unset.
			row->SetColumnContent(0, ("... and " + entries_text(more) + " more").c_str());
			fList->AddItem(row);
		}
		background->AddChild(container);
	}

	auto* ok = new BButton(BRect(bounds.right - kMargin - 80, buttonTop, bounds.right - kMargin,
		buttonTop + 24), "ok", "OK", new BMessage(kClose), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(ok);
	SetDefaultButton(ok);
	// Last, because from here on the window's own thread may handle messages and even delete the
	// window.
	Show();
}

void TestResultWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	// Caught before dispatch, so Escape closes the window whichever view has the focus. Other
	// messages give an empty string, which fails the first comparison; the second requires Escape
	// to be the key's only byte.
	const char* bytes = message->what == B_KEY_DOWN ? message->GetString("bytes", "") : "";
	if (bytes[0] == B_ESCAPE && bytes[1] == '\0') {
		PostMessage(kClose);
		return;
	}
	BWindow::DispatchMessage(message, target);
}

void TestResultWindow::MessageReceived(BMessage* message)
{
	if (message->what == kClose) {
		// The window is gone after Quit, so nothing may follow but the return.
		Quit();
		return;
	}
	BWindow::MessageReceived(message);
}
