/*
 * A column list that turns gestures into messages for its window: commands picked from the context
 * menu and the replies to a drag are posted there, and the window acts on them. The view owns its
 * rows and its menu, and frees both in the destructor.
 */
#include "list/MiCLV.h"

#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/columnlist/CLVListItem.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Window.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

MiCLV::MiCLV(BRect frame, CLVContainerView** container)
	:
	ColumnListView(frame, container, nullptr, B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_MULTIPLE_SELECTION_LIST, true, true, true,
		true, B_FANCY_BORDER, be_plain_font)
{
	contextMenu = new BPopUpMenu("ContextMenu", false, false, B_ITEMS_IN_COLUMN);
	unarchItem = new BMenuItem("Unarch Selection", new BMessage(kMsgExtractSelection));
	deleteItem = new BMenuItem("Delete Selection", new BMessage(kMsgDeleteSelection));
	contextMenu->AddItem(unarchItem);
	contextMenu->AddItem(deleteItem);
	contextMenu->AddSeparatorItem();
	contextMenu->AddItem(new BMenuItem("Select All", new BMessage(kMsgSelectAll)));
	contextMenu->AddItem(new BMenuItem("Deselect All", new BMessage(kMsgDeselectAll)));
	contextMenu->AddItem(new BMenuItem("Invert Selection", new BMessage(kMsgInvertSelection)));
}

MiCLV::~MiCLV()
{
	// The rows must go here: once this destructor is done, a call from the base class no longer
	// reaches this class's MakeEmpty, which deletes them.
	MakeEmpty();
	delete contextMenu;
}

void MiCLV::AttachedToWindow()
{
	ColumnListView::AttachedToWindow();
	contextMenu->SetTargetForItems(this);
}

void MiCLV::MakeEmpty()
{
	// The pointers are gathered first because the list forgets them when emptied, and the rows are
	// deleted last so that the list never holds a deleted one.
	std::vector<CLVListItem*> rows;
	rows.reserve(size_t(CountItems()));
	for (int32 i = 0; i < CountItems(); i++)
		rows.push_back(ItemAt(i));
	ColumnListView::MakeEmpty();
	for (CLVListItem* row : rows)
		delete row;
}

void MiCLV::MouseDown(BPoint where)
{
	// The buttons of the press itself: a quick click's release may already wait in the
	// queue, and the state after it would make a right-click an ordinary one.
	uint32 buttons = 0;
	if (BMessage* press = Window()->CurrentMessage(); press != nullptr
		&& press->what == B_MOUSE_DOWN)
		buttons = uint32(press->GetInt32("buttons", 0));
	else
		GetMouse(&where, &buttons, false);
	// An exact comparison, not a mask: the secondary button together with another one counts as an
	// ordinary press.
	bool secondaryAlone = buttons == B_SECONDARY_MOUSE_BUTTON;
	if (!secondaryAlone)
		ColumnListView::MouseDown(where);

	// The selection is read after the list has handled an ordinary press, so the two items reflect
	// what that press selected.
	BPoint screenWhere = ConvertToScreen(where);
	bool selection = CurrentSelection(0) >= 0;
	unarchItem->SetEnabled(selection);
	deleteItem->SetEnabled(selection);
	if (!secondaryAlone || CountItems() == 0)
		return;
	// Go takes screen coordinates. With false it returns the picked item instead of sending its
	// message, so the command is posted below, to the window.
	BMenuItem* picked = contextMenu->Go(screenWhere, false);
	// No item comes back when the menu closes without a choice. The window is tested again because
	// the view may have been detached while the menu was open.
	if (picked == nullptr || picked->Message() == nullptr || Window() == nullptr)
		return;
	Window()->PostMessage(picked->Message());
}

bool MiCLV::InitiateDrag(BPoint, int32, bool)
{
	int32 count = CountSelected();
	if (count == 0)
		return false;
	// A single row gives its entry's name as the label, three rows give "3 entries".
	std::string label = count == 1 ? MiItem::EntryName(ItemAt(CurrentSelection(0)))
		: std::to_string(count) + " entries";
	DragFiles(count, label.c_str());
	return true;
}

void MiCLV::MessageReceived(BMessage* message)
{
	// The drag is the window's to serve.
	if ((message->what == B_COPY_TARGET || message->what == B_DRAG_ENDED) && Window() != nullptr) {
		// Returns at once, so that the base list does not handle the same message as well.
		Window()->PostMessage(message);
		return;
	}
	ColumnListView::MessageReceived(message);
}
