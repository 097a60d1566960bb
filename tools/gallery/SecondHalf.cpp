/*
 * Builds a window with a menu bar, two tabs of controls, a scrolling list and two buttons. The
 * constructor makes the parts from top to bottom through the Build methods, and MessageReceived
 * then acts on just two messages: one opens the pop-up menu, the other advances the status bar. It
 * finds both views again by name, so those names must match the ones given at creation. One
 * tooltip helper is shared by the controls that have help.
 */
#include "tools/gallery/SecondHalf.h"

#include "kit/bubble/BubbleHelper.h"
#include "kit/interface/Button.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/ScrollView.h"
#include "kit/interface/Slider.h"
#include "kit/interface/StatusBar.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TabView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"

namespace {

const uint32 kShowPopUp = FourCC("gPOP");
const uint32 kStep = FourCC("gSTP");
// No case handles this code, so such messages go on to BWindow; it lets menu items and sliders be
// used without effect.
const uint32 kNoop = FourCC("gNOP");

// Created on first use and never deleted, so it outlives every view that has help registered with
// it.
BubbleHelper& tips()
{
	static BubbleHelper* helper = new BubbleHelper;
	return *helper;
}

// Rows of text taller than the view, to have something to scroll.
class RowsView : public BView {
public:
	explicit RowsView(BRect frame) : BView(frame, "rows", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}
	void Draw(BRect) override
	{
		font_height fh;
		GetFontHeight(&fh);
		// Draws all 40 rows whatever part needs updating. Row i covers y from 18 * i to 18 * i +
		// 17, so the last ends at 719; the scroll ranges in BuildScrolling rely on this height and
		// on the width of 1000.
		for (int32 i = 0; i < 40; i++) {
			BString row("row ");
			row << i << "    archive/entry-" << i << ".txt    1024    deflated";
			SetHighColor(i % 2 ? make_color(240, 240, 248) : make_color(255, 255, 255));
			FillRect(BRect(0, i * 18.0f, 999, i * 18.0f + 17));
			SetHighColor(0, 0, 0);
			DrawString(row.String(), BPoint(4, i * 18.0f + 13));
		}
	}
};

class SecondHalfWindow : public BWindow {
public:
	SecondHalfWindow(float left, float top)
		: BWindow(BRect(left, top, left + 440, top + 430), "Gallery: menus and more",
			B_TITLED_WINDOW, 0)
	{
		BuildMenus();
		// Starts at 20 to leave room for the menu bar, which ends at 15.
		BView* back = new BView(BRect(0, 20, 440, 430), "back", B_FOLLOW_ALL, B_WILL_DRAW);
		back->SetViewColor(216, 216, 216);
		AddChild(back);

		BTabView* tabs = new BTabView(BRect(5, 5, 435, 235), "tab_view");
		tabs->SetViewColor(216, 216, 216);
		// The tab contents' frame: bounds of 430 by 230 inset by 5 give 5 to 425 across and 5 to
		// 225 down, and the bottom then rises by the height of the tabs.
		BRect inner = tabs->Bounds();
		inner.InsetBy(5, 5);
		inner.bottom -= tabs->TabHeight();
		tabs->AddTab(BuildControls(inner));
		// Tabs are numbered in the order they are added, so the label can be set only after
		// AddTab.
		tabs->TabAt(0)->SetLabel("Controls");
		BView* second = new BView(inner, "second", B_FOLLOW_ALL, B_WILL_DRAW);
		second->SetViewColor(217, 217, 217);
		second->AddChild(new BStringView(BRect(10, 10, 300, 30), "hint", "The second tab"));
		tabs->AddTab(second);
		tabs->TabAt(1)->SetLabel("Compressing");
		back->AddChild(tabs);
		back->AddChild(BuildScrolling());

		BButton* popUp = new BButton(BRect(10, 382, 150, 404), "popup", "Pop-up menu...",
			new BMessage(kShowPopUp));
		back->AddChild(popUp);
		tips().SetHelp(popUp, "Opens a pop-up menu at the pointer");
		BButton* step = new BButton(BRect(160, 382, 300, 404), "step", "Advance bar",
			new BMessage(kStep));
		back->AddChild(step);
		tips().SetHelp(step, "Adds one to the status bar");
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kShowPopUp: {
				// The menu can live on the stack because Go, called with its defaults, returns
				// only once the menu has closed.
				BPopUpMenu menu("ContextMenu", false, false);
				menu.AddItem(new BMenuItem("Unarch Selection", new BMessage(kNoop)));
				menu.AddItem(new BMenuItem("Delete Selection", new BMessage(kNoop)));
				menu.AddSeparatorItem();
				menu.AddItem(new BMenuItem("Select All", new BMessage(kNoop)));
				BView* button = FindView("popup");
				// Go expects screen coordinates; the point is the button's left edge, one pixel
				// below its bottom.
				menu.Go(button->ConvertToScreen(BPoint(0, button->Bounds().bottom + 1)));
				break;
			}
			case kStep:
				// If no status bar of that name is found in the window, the press does nothing.
				if (BStatusBar* bar = dynamic_cast<BStatusBar*>(FindView("barra"))) {
					BString count;
					// Addition binds tighter than <<, so the sum is what gets written. The text is
					// made before Update raises the value: at 7 it reads "8 of 12", and the bar
					// then moves to 8.
					count << int32(bar->CurrentValue()) + 1 << " of " << int32(bar->MaxValue());
					bar->Update(1, "entry.txt", count.String());
				}
				break;
			default:
				BWindow::MessageReceived(message);
		}
	}

private:
	void BuildMenus()
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 440, 15), "menubar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Create...", new BMessage(kNoop)));
		file->AddItem(new BMenuItem("Open...", new BMessage(kNoop), 'O'));
		BMenuItem* add = new BMenuItem("Add...", new BMessage(kNoop));
		add->SetEnabled(false);
		file->AddItem(add);
		file->AddSeparatorItem();
		BMenu* recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("photos.zip", new BMessage(kNoop)));
		recent->AddItem(new BMenuItem("sources.zip", new BMessage(kNoop)));
		// Adding a menu in place of an item makes it a submenu.
		file->AddItem(recent);
		// Menu items send to their own window by default, so this closes this window and not the
		// application.
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		BMenu* edit = new BMenu("Edit");
		// The extra modifier makes the shortcut Command-Shift-E; the other shortcuts here need
		// Command alone.
		edit->AddItem(new BMenuItem("Extract...", new BMessage(kNoop), 'E', B_SHIFT_KEY));
		edit->AddItem(new BMenuItem("Select All", new BMessage(kNoop), 'A'));
		BMenuItem* marked = new BMenuItem("Show hidden files", new BMessage(kNoop));
		marked->SetMarked(true);
		edit->AddItem(marked);
		BMenu* help = new BMenu("Help");
		help->AddItem(new BMenuItem("About", new BMessage(kNoop)));
		bar->AddItem(file);
		bar->AddItem(edit);
		bar->AddItem(help);
		AddChild(bar);
	}

	BView* BuildControls(BRect frame)
	{
		BView* view = new BView(frame, "controls", B_FOLLOW_ALL, B_WILL_DRAW);
		view->SetViewColor(217, 217, 217);

		BSlider* level = new BSlider(BRect(10, 10, 200, 35), "_slider_", "Compression Level",
			new BMessage(kNoop), 1, 9, B_TRIANGLE_THUMB);
		level->SetHashMarks(B_HASH_MARKS_TOP);
		// Nine marks for the values 1 to 9 put one mark on each level.
		level->SetHashMarkCount(9);
		level->SetLimitLabels("Min (faster)", "Max (slower)");
		level->SetBarColor(make_color(0, 110, 170));
		level->SetValue(6);
		view->AddChild(level);
		tips().SetHelp(level, "Compression level for zip");

		BSlider* block = new BSlider(BRect(220, 10, 405, 35), "block", "Block thumb",
			new BMessage(kNoop), 0, 100);
		block->SetHashMarks(B_HASH_MARKS_BOTTOM);
		// Five marks over 0 to 100 fall at 0, 25, 50, 75 and 100.
		block->SetHashMarkCount(5);
		block->SetLimitLabels("0", "100");
		block->SetValue(30);
		view->AddChild(block);

		BStatusBar* bar = new BStatusBar(BRect(10, 75, 405, 105), "barra", "Extracting:",
			"files");
		bar->SetBarHeight(10);
		bar->SetBarColor(make_color(255, 203, 0));
		bar->SetMaxValue(12);
		// Update adds to the current value, so from zero this sets 7, in step with the text and
		// the maximum of 12.
		bar->Update(7, "entry-7.txt", "7 of 12");
		view->AddChild(bar);

		BTextControl* name = new BTextControl(BRect(10, 115, 300, 135), "name", "Name:",
			"photos.zip", new BMessage(kNoop));
		view->AddChild(name);
		BTextControl* folder = new BTextControl(BRect(10, 143, 300, 161), "_deca_", nullptr,
			"/home/user/", nullptr);
		// Both the text view and the control are locked: no typing, no selecting, and the disabled
		// look.
		folder->TextView()->MakeEditable(false);
		folder->TextView()->MakeSelectable(false);
		folder->SetEnabled(false);
		view->AddChild(folder);
		view->AddChild(new BStringView(BRect(310, 143, 410, 161), "note", "(not editable)"));
		return view;
	}

	BView* BuildScrolling()
	{
		// The frame is 411 pixels wide and 122 high, both ends counted. The scroll bar figures
		// below repeat these sizes, so change them together.
		RowsView* rows = new RowsView(BRect(7, 247, 417, 368));
		BScrollView* scroll = new BScrollView("scroller", rows, B_FOLLOW_ALL, 0, true, true,
			B_FANCY_BORDER);
		BScrollBar* vertical = scroll->ScrollBar(B_VERTICAL);
		// The range is what does not fit: 720 - 122 = 598 pixels. The proportion, 122 / 720 or
		// about 0.17, sizes the thumb, and a small step of 18 moves by one row.
		vertical->SetRange(0, 40 * 18 - 122);
		vertical->SetProportion(122.0f / (40 * 18));
		vertical->SetSteps(18, 200);
		BScrollBar* horizontal = scroll->ScrollBar(B_HORIZONTAL);
		// Likewise across: 1000 - 411 = 589 pixels remain to be scrolled.
		horizontal->SetRange(0, 1000 - 411);
		horizontal->SetProportion(411.0f / 1000);
		horizontal->SetSteps(10, 100);
		return scroll;
	}
};

}

// The caller may use the returned window to place the next one beside it, but must not delete it:
// a window destroys itself when it quits.
BWindow* show_second_half_gallery(float left, float top)
{
	BWindow* window = new SecondHalfWindow(left, top);
	window->Show();
	return window;
}
