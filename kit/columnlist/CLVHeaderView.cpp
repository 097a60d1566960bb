/*
 * Draws a section for each visible header cell and turns mouse gestures into calls on the list.
 * MouseDown picks the gesture and stores it in fTracking with the column; MouseMoved resizes at
 * once or turns a press into a drag; MouseUp carries out the click or the move. The layout knows
 * nothing of scrolling, so ScrollX is added to pointer positions and subtracted when drawing.
 */
#include "kit/columnlist/CLVHeaderView.h"

#include <cmath>
#include <vector>

#include "kit/app/Message.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/Window.h"

namespace {

// Prefers the modifiers stored in the message being handled, which belong to the moment of the
// event; the keyboard's present state serves only when there are none.
uint32 current_modifiers(const BView* view)
{
	BMessage* message = view->Window() ? view->Window()->CurrentMessage() : nullptr;
	int32 modifiers = 0;
	if (message == nullptr || message->FindInt32("modifiers", &modifiers) != B_OK)
		return ::modifiers();
	return uint32(modifiers);
}

} // namespace

CLVHeaderView::CLVHeaderView(BRect frame, ColumnListView* list)
	:
	BView(frame, "ColumnHeader", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
	fList(list)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// LabelWidth measures with this view's font, so it must be the one the list uses for labels.
	SetFont(&list->LabelFont());
}

void CLVHeaderView::Draw(BRect)
{
	const CLVColumnLayout& layout = fList->Layout();
	std::vector<CLVColumnLayout::HeaderCell> cells = layout.HeaderCells();
	BRect bounds = Bounds();
	float scroll = fList->ScrollX();
	for (size_t i = 0; i < cells.size(); i++) {
		const CLVColumnLayout::HeaderCell& cell = cells[i];
		BRect frame(cell.left - scroll, bounds.top, cell.right - scroll, bounds.bottom);
		if (frame.right < bounds.left || frame.left > bounds.right)
			continue;
		const CLVColumn* column = layout.ColumnAt(cell.owner);
		kit::NativeControl section;
		section.kind = kit::ControlKind::HeaderSection;
		section.label = column->Label() ? column->Label() : "";
		section.state = kit::kControlEnabled;
		if (i == 0)
			section.state |= kit::kControlFirst;
		if (i + 1 == cells.size())
			section.state |= kit::kControlLast;
		CLVSortMode mode = fList->SortMode(cell.owner);
		if (mode != CLV_NO_SORT) {
			section.state |= kit::kControlSorted;
			// Among several sorted columns, only the first sort key is also marked selected.
			if (fList->SortOrder().KeyAt(0).column == cell.owner)
				section.state |= kit::kControlSelected;
			if (mode == CLV_SORT_DESCENDING)
				section.state |= kit::kControlDescending;
		}
		// A section looks pressed through a drag as well, but not while its edge is being resized.
		if (fTracking != Tracking::None && fTracking != Tracking::Resize && fColumn == cell.owner)
			section.state |= kit::kControlPressed;
		DrawNativeControl(section, frame);
	}
	// The room right of the last column: an empty section, as headers end.
	float end = layout.TotalWidth() - scroll;
	if (end <= bounds.right) {
		kit::NativeControl rest;
		rest.kind = kit::ControlKind::HeaderSection;
		rest.state = kit::kControlEnabled | kit::kControlLast;
		DrawNativeControl(rest, BRect(end, bounds.top, bounds.right, bounds.bottom));
	}
}

float CLVHeaderView::LabelWidth(int32 index) const
{
	const CLVColumn* column = fList->ColumnAt(index);
	if (column == nullptr || column->Label() == nullptr || column->Label()[0] == '\0')
		return 0;
	return std::ceil(StringWidth(column->Label())) + kLabelRoom;
}

void CLVHeaderView::MouseDown(BPoint where)
{
	const CLVColumnLayout& layout = fList->Layout();
	float x = where.x + fList->ScrollX();
	CLVColumnLayout::HeaderCell cell;
	fTracking = Tracking::None;
	fExtend = current_modifiers(this) & B_SHIFT_KEY;
	BMessage* press = Window() ? Window()->CurrentMessage() : nullptr;
	int32 clicks = press != nullptr ? press->GetInt32("clicks", 1) : 1;
	// The buttons of the press itself, not of the state after a release already queued.
	if (press != nullptr && press->GetInt32("buttons", 0) == B_SECONDARY_MOUSE_BUTTON) {
		ShowColumnsMenu(where);
		return;
	}
	// A press just right of an edge also takes the section to its left.
	for (const CLVColumnLayout::HeaderCell& candidate : layout.HeaderCells()) {
		if (std::fabs(x - candidate.right) <= kResizeZone && layout.CanResize(candidate.owner)) {
			if (clicks >= 2) {
				// Returns with fTracking still None, so the release that follows neither sorts nor
				// moves.
				fList->FitColumn(candidate.owner);
				return;
			}
			fTracking = Tracking::Resize;
			fColumn = candidate.owner;
			// Keeps the edge from jumping to the pointer: an edge at 100 pressed at 98 gives 2,
			// and a pointer at 118 then puts it at 120.
			fResizeOffset = candidate.right - x;
			break;
		}
	}
	if (fTracking == Tracking::None) {
		if (layout.HeaderCellAtX(x, &cell) < 0)
			return;
		fTracking = Tracking::Press;
		fColumn = cell.owner;
		Invalidate();
	}
	fPressPoint = where;
	// Moves and the release must arrive even when the pointer leaves the header, or the gesture
	// would never end.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void CLVHeaderView::ShowColumnsMenu(BPoint where)
{
	const CLVColumnLayout& layout = fList->Layout();
	// Neither radio mode nor a label taken from the marked item: several columns can be marked at
	// once.
	BPopUpMenu menu("columns", false, false, B_ITEMS_IN_COLUMN);
	// Maps menu items back to columns, since some are left out: if column 1 of 0, 1, 2 cannot be
	// hidden, this holds 0 and 2, and the second item means column 2.
	std::vector<int32> listed;
	for (int32 index : layout.DisplayOrder()) {
		const CLVColumn* column = layout.ColumnAt(index);
		if (!(column->Flags() & CLV_HIDEABLE) || column->Label() == nullptr)
			continue;
		auto* item = new BMenuItem(column->Label(), nullptr);
		item->SetMarked(column->IsShown());
		menu.AddItem(item);
		listed.push_back(index);
	}
	if (listed.empty())
		return;
	BMenuItem* picked = menu.Go(ConvertToScreen(where), false);
	int32 at = picked != nullptr ? menu.IndexOf(picked) : -1;
	// The window may have changed the columns while the menu was open.
	if (at < 0 || size_t(at) >= listed.size() || fList->ColumnAt(listed[size_t(at)]) == nullptr)
		return;
	CLVColumn* column = fList->ColumnAt(listed[size_t(at)]);
	column->SetShown(!column->IsShown());
	Invalidate();
}

void CLVHeaderView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	switch (fTracking) {
		case Tracking::Resize: {
			const CLVColumnLayout& layout = fList->Layout();
			float right = where.x + fList->ScrollX() + fResizeOffset;
			// In a merged section fColumn is the last column, so only that one changes width; its
			// left edge is asked for anew at each move.
			fList->ResizeColumn(fColumn, right - layout.ColumnLeft(fColumn));
			break;
		}
		case Tracking::Press:
			// Only horizontal distance counts. A column that cannot move stays in Press, so a
			// shaky click on it can still sort.
			if (std::fabs(where.x - fPressPoint.x) >= kDragThreshold
				&& fList->Layout().CanMove(fColumn))
				fTracking = Tracking::Drag;
			break;
		default:
			break;
	}
}

void CLVHeaderView::MouseUp(BPoint where)
{
	Tracking tracking = fTracking;
	fTracking = Tracking::None;
	const CLVColumnLayout& layout = fList->Layout();
	if (tracking == Tracking::Press) {
		// A click counts only when released over the section it began on; sliding off before the
		// release cancels it.
		CLVColumnLayout::HeaderCell cell;
		if (layout.HeaderCellAtX(where.x + fList->ScrollX(), &cell) >= 0 && cell.owner == fColumn
			&& (layout.ColumnAt(fColumn)->Flags() & CLV_SORT_KEYABLE))
			fList->HeaderClicked(fColumn, fExtend);
	} else if (tracking == Tracking::Drag) {
		// Left of the first column counts as x 0, and right of the last one, where no column is
		// found, as the last position.
		int32 target = layout.ColumnAtX(std::max(0.0f, where.x + fList->ScrollX()));
		int32 position = target >= 0 ? layout.PositionOf(target) : layout.CountColumns() - 1;
		fList->MoveColumn(fColumn, position);
	}
	Invalidate();
}
