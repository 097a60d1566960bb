/*
 * Ties the row list, the column layout and the sort order to one scrollable, drawable view. Input
 * handlers turn points and keys into row indices, let the row list change the selection, and hand
 * its answer to SelectionDone, which redraws and notifies. Changes to rows, columns or size first
 * clamp the scroll position, then bring the scroll bars in line and ask for a redraw. Two kinds of
 * row number run through the code: full indices, which name rows to callers, and visible
 * positions, which scrolling, hit testing and drawing count in.
 */
#include "kit/columnlist/ColumnListView.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/columnlist/CLVListItem.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/Window.h"

namespace {

// Rows a wheel notch scrolls.
const float kWheelRows = 3;

// While a message is being handled, its own modifiers are used, since the keys held now may differ
// from those held at the event. The click count falls back to 1 when there is no message or it
// carries none.
uint32 current_modifiers(const BView* view, int32* clicks = nullptr)
{
	BMessage* message = view->Window() ? view->Window()->CurrentMessage() : nullptr;
	int32 modifiers = int32(::modifiers());
	if (message) {
		message->FindInt32("modifiers", &modifiers);
		if (clicks)
			*clicks = message->GetInt32("clicks", 1);
	} else if (clicks)
		*clicks = 1;
	return uint32(modifiers);
}

float header_height(const BFont& font)
{
	return font.LineHeight() + 6;
}

// The weights add up to 1000, so a grey of 127 gives 127000 and counts as dark, while 128 gives
// 128000 and does not.
bool is_dark(rgb_color color)
{
	return color.red * 299 + color.green * 587 + color.blue * 114 < 128000;
}

} // namespace

ColumnListView::ColumnListView(BRect frame, CLVContainerView** containerView, const char* name,
	uint32 resizingMode, uint32 flags, list_view_type type, bool hierarchical, bool horizontal,
	bool vertical, bool scrollViewCorner, border_style border, const BFont* labelFont)
	:
	BView(frame, name, B_FOLLOW_ALL_SIDES, flags),
	fListType(type),
	fHierarchical(hierarchical),
	fLabelFont(labelFont ? *labelFont : BFont())
{
	fRows.SetMultipleSelection(type == B_MULTIPLE_SELECTION_LIST);
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	// A starting height from the list's font; AddItem raises it for taller rows.
	fRowHeight = LineHeight() + 4;

	BRect containerFrame = frame;
	// Until this assignment fContainer is null, so an UpdateScrollBars that runs while the
	// container is being built returns at once.
	fContainer = new CLVContainerView(containerFrame, this, resizingMode, horizontal, vertical,
		scrollViewCorner, border, header_height(fLabelFont));
	fHeader = fContainer->Header();
	if (containerView)
		*containerView = fContainer;
	UpdateScrollBars();
}

// Deletes the columns, which the list owns, but only lets go of the rows, which stay the caller's.
ColumnListView::~ColumnListView()
{
	for (int32 i = 0; i < fColumns.CountColumns(); i++)
		delete fColumns.ColumnAt(i);
	fRows.MakeEmpty();
}

// Columns

bool ColumnListView::AddColumn(CLVColumn* column)
{
	// A column with a parent is turned away, because two lists would otherwise both delete it.
	if (column == nullptr || column->Parent() != nullptr || !fColumns.AddColumn(column))
		return false;
	// The new column is the last by creation, so its index is the count after adding, less one.
	column->Attach(this, this, fColumns.CountColumns() - 1);
	ColumnsChanged();
	return true;
}

bool ColumnListView::RemoveColumn(CLVColumn* column)
{
	// The index has to be read before the removal, after which the layout no longer knows the
	// column; the sort keys and the renumbering below both depend on it.
	int32 index = fColumns.IndexOfColumn(column);
	if (index < 0 || !fColumns.RemoveColumn(column))
		return false;
	column->Attach(nullptr, nullptr, -1);
	// Keys name columns by index of creation, which shift down past the removed one.
	CLVSortOrder order;
	// Rebuilding in sequence keeps the priority of the remaining keys: with keys 4, 3 and 1,
	// removing column 3 leaves 3 (the former 4) and 1.
	for (const CLVSortOrder::Key& key : fSortOrder.Keys()) {
		if (key.column != index)
			order.AddSortKey(key.column > index ? key.column - 1 : key.column, key.mode);
	}
	fSortOrder = order;
	// Attaching again gives each later column its new index; those before the removed one keep
	// theirs.
	for (int32 i = index; i < fColumns.CountColumns(); i++)
		fColumns.ColumnAt(i)->Attach(this, this, i);
	ColumnsChanged();
	return true;
}

bool ColumnListView::SetDisplayOrder(const int32* order)
{
	if (order == nullptr)
		return false;
	std::vector<int32> wanted(order, order + fColumns.CountColumns());
	if (!fColumns.SetDisplayOrder(wanted))
		return false;
	ColumnsChanged();
	return true;
}

// Copies without any bound, so the caller's array needs room for CountColumns() entries.
void ColumnListView::GetDisplayOrder(int32* order) const
{
	const std::vector<int32>& current = fColumns.DisplayOrder();
	std::copy(current.begin(), current.end(), order);
}

bool ColumnListView::MoveColumn(int32 index, int32 toPosition)
{
	if (!fColumns.MoveColumn(index, toPosition))
		return false;
	ColumnsChanged();
	return true;
}

bool ColumnListView::ResizeColumn(int32 index, float width)
{
	// The column tells the list through ColumnChanged.
	return fColumns.ResizeColumn(index, width);
}

// A new width from code or the user becomes the stretch column's least width. Widths the list sets
// itself arrive with fStretching set and are not taken as given, or the column could grow but
// never shrink back.
void ColumnListView::ColumnChanged(CLVColumn* column)
{
	if (!fStretching && fStretchColumn >= 0 && column == ColumnAt(fStretchColumn))
		fStretchBase = column->Width();
	UpdateStretch();
	ColumnsChanged();
}

// An index that names no column, or a column that cannot be resized, turns stretching off.
void ColumnListView::SetStretchColumn(int32 index)
{
	CLVColumn* column = ColumnAt(index);
	fStretchColumn = column != nullptr && fColumns.CanResize(index) ? index : -1;
	if (column != nullptr)
		fStretchBase = column->Width();
	UpdateStretch();
	ColumnsChanged();
}

float ColumnListView::GivenWidth(int32 index) const
{
	CLVColumn* column = ColumnAt(index);
	if (column == nullptr)
		return 0;
	return index == fStretchColumn ? fStretchBase : column->Width();
}

// Gives the stretch column the room left by the others, but no less than fStretchBase. In a view
// 300 pixels wide, with the stretch column at 100 and another at 50, TotalWidth is 152, the other
// column and the separating pixels take 52, and the stretch column becomes 248 wide.
void ColumnListView::UpdateStretch()
{
	CLVColumn* column = ColumnAt(fStretchColumn);
	if (column == nullptr || fStretching)
		return;
	// Each column takes its width and one pixel; the room is what the others leave.
	float room = Bounds().Width() + 1 - (fColumns.TotalWidth() - column->Width());
	float width = std::max(fStretchBase, std::floor(room));
	if (width == column->Width())
		return;
	// The flag keeps a ColumnChanged set off by SetWidth from stretching again or overwriting
	// fStretchBase.
	fStretching = true;
	column->SetWidth(width);
	fStretching = false;
}

float ColumnListView::FittingWidth(int32 index) const
{
	CLVColumn* column = ColumnAt(index);
	if (column == nullptr)
		return 0;
	float width = fHeader != nullptr ? fHeader->LabelWidth(index) : 0;
	// The same range as in Draw, so a row only partly on show at the bottom is measured too.
	int32 last = std::min(fRows.CountVisible() - 1, fFirstRow + CountRowsOnScreen());
	for (int32 position = fFirstRow; position <= last; position++)
		width = std::max(width, fRows.ItemAt(fRows.VisibleAt(position))->ContentWidth(this, index));
	return std::max(std::ceil(width), column->MinWidth());
}

bool ColumnListView::FitColumn(int32 index)
{
	if (!fColumns.CanResize(index))
		return false;
	return ResizeColumn(index, FittingWidth(index));
}

// Only CLVEasyItem rows have text to offer here; for any other row, or a point with no row, the
// cast gives null and the answer is empty.
std::string ColumnListView::CutTextAt(BPoint where) const
{
	int32 index = RowAt(where);
	int32 column = fColumns.ColumnAtX(where.x + fScrollX);
	auto item = dynamic_cast<const CLVEasyItem*>(ItemAt(index));
	if (item == nullptr || column < 0)
		return "";
	const char* text = item->GetColumnContentText(column);
	if (text == nullptr || *text == '\0')
		return "";
	// The part of the cell on show.
	float left = fColumns.ColumnLeft(column) - fScrollX;
	float right = left + fColumns.ColumnAt(column)->Width();
	// A cell from 80 to 180 in a view that ends at 150 shows 70 pixels. Content 75 wide is then
	// cut, while the half pixel of slack below keeps rounding from reporting text that fits.
	float shown = std::min(right, Bounds().right) - std::max(left, Bounds().left);
	return item->ContentWidth(this, column) > shown + 0.5f ? std::string(text) : std::string();
}

std::string ColumnListView::ToolTipAt(BPoint where) const
{
	int32 column = fColumns.ColumnAtX(where.x + fScrollX);
	const CLVListItem* item = ItemAt(RowAt(where));
	if (item != nullptr && column >= 0) {
		std::string own = item->ToolTip(column);
		if (!own.empty())
			return own;
	}
	return CutTextAt(where);
}

CLVSortMode ColumnListView::ColumnSortMode(const CLVColumn* column) const
{
	return fSortOrder.ModeOf(IndexOfColumn(column));
}

void ColumnListView::SetColumnSortMode(CLVColumn* column, CLVSortMode mode)
{
	SetSortMode(IndexOfColumn(column), mode);
}

// Clamping comes first because UpdateScrollBars copies fFirstRow and fScrollX into the bars, and a
// narrower set of columns may have made the old offset too large.
void ColumnListView::ColumnsChanged()
{
	ClampScroll();
	UpdateScrollBars();
	Invalidate();
	if (fHeader)
		fHeader->Invalidate();
}

// Rows

bool ColumnListView::AddItem(CLVListItem* item)
{
	if (!fRows.AddItem(item))
		return false;
	// All rows share one height, so a single row that needs 24 pixels makes every row 24 high.
	// Removing that row does not lower it again.
	if (item->MinHeight() > fRowHeight)
		fRowHeight = item->MinHeight();
	RowsChanged();
	return true;
}

bool ColumnListView::AddItem(CLVListItem* item, int32 index)
{
	if (!fRows.AddItem(item, index))
		return false;
	if (item->MinHeight() > fRowHeight)
		fRowHeight = item->MinHeight();
	RowsChanged();
	return true;
}

CLVListItem* ColumnListView::RemoveItem(int32 index)
{
	// Asked before the removal, since afterwards the index names the row that followed.
	bool wasSelected = fRows.IsItemSelected(index);
	CLVListItem* item = fRows.RemoveItem(index);
	if (item == nullptr)
		return nullptr;
	if (fLastClickRow == index)
		fLastClickRow = -1;
	RowsChanged();
	if (wasSelected)
		SelectionDone(true);
	return item;
}

bool ColumnListView::RemoveItem(CLVListItem* item)
{
	int32 index = fRows.IndexOf(item);
	return index >= 0 && RemoveItem(index) != nullptr;
}

void ColumnListView::MakeEmpty()
{
	bool hadSelection = fRows.CountSelected() > 0;
	fRows.MakeEmpty();
	fFirstRow = 0;
	fLastClickRow = -1;
	RowsChanged();
	if (hadSelection)
		SelectionDone(true);
}

// A row hidden by the filter or a collapsed parent has no position on screen and needs no redraw.
void ColumnListView::InvalidateItem(int32 index)
{
	if (fRows.VisiblePositionOf(index) >= 0)
		Invalidate(RowFrame(index));
}

void ColumnListView::RowsChanged()
{
	// Appending a row to a long list stays cheap: only what is on show is redrawn, and
	// only when the new row can be on show at all.
	ClampScroll();
	UpdateScrollBars();
	Invalidate();
}

// Selection

void ColumnListView::SetListType(list_view_type type)
{
	fListType = type;
	fRows.SetMultipleSelection(type == B_MULTIPLE_SELECTION_LIST);
	// Going over to single selection keeps the first selected row and drops the others.
	if (type == B_SINGLE_SELECTION_LIST && fRows.CountSelected() > 1)
		Select(fRows.CurrentSelection(0));
}

void ColumnListView::Select(int32 index, bool extend)
{
	SelectionDone(fRows.Select(index, extend));
}

void ColumnListView::Select(int32 from, int32 to, bool extend)
{
	SelectionDone(fRows.Select(from, to, extend));
}

void ColumnListView::Deselect(int32 index)
{
	SelectionDone(fRows.Deselect(index));
}

void ColumnListView::DeselectAll()
{
	SelectionDone(fRows.DeselectAll());
}

// Takes ownership of the message and deletes the one before; null stops the sending.
void ColumnListView::SetSelectionMessage(BMessage* message)
{
	fSelectionMessage.reset(message);
}

// Every path that may change the selection ends here, so that the redraw, the SelectionChanged
// hook and the message happen once per real change, in that order.
void ColumnListView::SelectionDone(bool changed)
{
	if (!changed)
		return;
	Invalidate();
	SelectionChanged();
	if (fSelectionMessage) {
		// A copy is sent so that the stored message does not collect one more "index" each time.
		// Calling BInvoker's Invoke directly passes by the override below, which would add a
		// second "index" and the fields of an invocation.
		BMessage message(*fSelectionMessage);
		message.AddInt32("index", CurrentSelection(0));
		BInvoker::Invoke(&message);
	}
}

void ColumnListView::SelectionChanged()
{
}

// Sends a copy of the given message, or of the invocation message when given null, and fails with
// B_BAD_VALUE when there is neither. With no row selected, "index" is -1.
status_t ColumnListView::Invoke(BMessage* message)
{
	if (message == nullptr && Message() == nullptr)
		return B_BAD_VALUE;
	BMessage copy(message ? *message : *Message());
	copy.AddInt32("index", CurrentSelection(0));
	copy.AddPointer("source", this);
	copy.AddInt64("when", system_time());
	return BInvoker::Invoke(&copy);
}

void ColumnListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A target set before the list was attached is kept; otherwise the window becomes the target.
	if (!HasTarget())
		SetTarget(Window());
}

void ColumnListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	// The remembered widths were measured in the old font.
	fWidths.clear();
	Invalidate();
}

// Looks the text up by its bytes and measures it only on a miss. At 4096 entries the whole map is
// emptied before the next one goes in, so its size never passes that bound.
float ColumnListView::CachedStringWidth(const char* text, int32 length) const
{
	// Bounded: a list scrolled through a million names forgets the oldest at once.
	const size_t kRemembered = 4096;
	std::string key(text, size_t(length));
	auto found = fWidths.find(key);
	if (found != fWidths.end())
		return found->second;
	if (fWidths.size() >= kRemembered)
		fWidths.clear();
	float width = StringWidth(text, length);
	fWidths.emplace(std::move(key), width);
	return width;
}

void ColumnListView::MakeFocus(bool focus)
{
	// The redraw shows or removes the frame that DrawRow puts around the keyboard's row.
	BView::MakeFocus(focus);
	Invalidate();
}

// Sorting

void ColumnListView::SetSortKey(int32 column)
{
	fSortOrder.SetSortKey(column);
	if (fHeader)
		fHeader->Invalidate();
}

void ColumnListView::AddSortKey(int32 column)
{
	fSortOrder.AddSortKey(column);
	if (fHeader)
		fHeader->Invalidate();
}

// Changes the key and the header only; the rows stay where they are until SortItems. The range
// check also catches the -1 that SetColumnSortMode passes on for a column not in this list.
void ColumnListView::SetSortMode(int32 column, CLVSortMode mode)
{
	if (column < 0 || column >= CountColumns())
		return;
	fSortOrder.SetMode(column, mode);
	if (fHeader)
		fHeader->Invalidate();
}

void ColumnListView::SetSortOrder(const CLVSortOrder& order)
{
	CLVSortOrder kept;
	for (const CLVSortOrder::Key& key : order.Keys()) {
		// AddSortKey also skips repeated columns and keys without a direction, so the kept order
		// has one key per column.
		if (key.column >= 0 && key.column < CountColumns())
			kept.AddSortKey(key.column, key.mode);
	}
	fSortOrder = kept;
	if (fHeader)
		fHeader->Invalidate();
}

// Without a comparison or a key function this does nothing, not even return the rows to their
// order of arrival.
void ColumnListView::SortItems()
{
	if (fCompare == nullptr && fSortKeys == nullptr)
		return;
	fRows.Sort(fSortOrder, fCompare, fSortKeys);
	// Rows have moved, so the remembered index may now name another row, and a second click there
	// must not count as a double-click.
	fLastClickRow = -1;
	Invalidate();
	if (fHeader)
		fHeader->Invalidate();
}

void ColumnListView::HeaderClicked(int32 column, bool extend)
{
	CLVColumn* clicked = ColumnAt(column);
	// With no way to sort, the click is dropped before it reaches the sort order, so the header
	// never shows a sort the rows do not follow.
	if (clicked == nullptr || !(clicked->Flags() & CLV_SORT_KEYABLE)
		|| (fCompare == nullptr && fSortKeys == nullptr))
		return;
	fSortOrder.Click(column, extend);
	SortItems();
}

// Filter

void ColumnListView::SetFilter(CLVRowFilter accepts, CLVFilterChange change)
{
	// The new filter is in place before any scrolling, because clamping and ScrollToSelection
	// count the rows it leaves on show. Listeners are told last, when the list is already
	// scrolled.
	bool changed = fRows.SetFilter(std::move(accepts), change);
	fLastClickRow = -1;
	// The rows on show are others now: from the top, or where the selection is.
	fFirstRow = 0;
	RowsChanged();
	ScrollToSelection();
	SelectionDone(changed);
}

// Outline

void ColumnListView::Expand(CLVListItem* item)
{
	if (fRows.Expand(IndexOf(item)))
		RowsChanged();
}

// Collapsing can take selected rows off show; comparing the selected count before and after
// decides whether listeners are told.
void ColumnListView::Collapse(CLVListItem* item)
{
	int32 before = fRows.CountSelected();
	if (fRows.Collapse(IndexOf(item))) {
		RowsChanged();
		SelectionDone(before != fRows.CountSelected());
	}
}

// The first column by creation, not by display order, that carries the expander flag; a list that
// is not hierarchical has none.
int32 ColumnListView::ExpanderColumn() const
{
	if (!fHierarchical)
		return -1;
	for (int32 i = 0; i < CountColumns(); i++) {
		if (ColumnAt(i)->Flags() & CLV_EXPANDER)
			return i;
	}
	return -1;
}

BRect ColumnListView::ExpanderFrame(BRect rowFrame, const CLVListItem*) const
{
	int32 expander = ExpanderColumn();
	if (expander < 0)
		return BRect();
	float left = fColumns.ColumnLeft(expander) - fScrollX;
	// Rounded down to whole pixels: a row from 0 to 19 has its middle at 9, and the 10 pixel box
	// spans 4 to 14.
	float middle = std::floor((rowFrame.top + rowFrame.bottom) / 2);
	float half = kExpanderSize / 2;
	return BRect(left + 5, middle - half, left + 5 + kExpanderSize, middle + half);
}

// Scrolling

int32 ColumnListView::CountRowsOnScreen() const
{
	return std::max<int32>(1, int32(std::floor((Bounds().Height() + 1) / fRowHeight)));
}

// Keeps the last page full: with 100 visible rows and 10 on screen, the top row can be at most 90.
// When everything fits, both offsets return to 0.
void ColumnListView::ClampScroll()
{
	int32 lastFirst = std::max<int32>(0, fRows.CountVisible() - CountRowsOnScreen());
	fFirstRow = std::clamp(fFirstRow, 0, lastFirst);
	float maxX = std::max(0.0f, fColumns.TotalWidth() - (Bounds().Width() + 1));
	fScrollX = std::clamp(fScrollX, 0.0f, maxX);
}

void ColumnListView::UpdateScrollBars()
{
	if (fContainer == nullptr)
		return;
	// Setting a bar's range or value can come back through ScrollBarMoved; the flag makes the list
	// ignore such echoes of its own state.
	fInScrollUpdate = true;
	int32 rows = fRows.CountVisible();
	int32 onScreen = CountRowsOnScreen();
	if (BScrollBar* bar = fContainer->ScrollBar(B_VERTICAL)) {
		float max = float(std::max<int32>(0, rows - onScreen));
		bar->SetRange(0, max);
		bar->SetProportion(rows > 0 ? std::min(1.0f, float(onScreen) / float(rows)) : 1.0f);
		// A page is one row less than fits, so one row of the old page stays in view.
		bar->SetSteps(1, float(std::max<int32>(1, onScreen - 1)));
		bar->SetValue(float(fFirstRow));
	}
	if (BScrollBar* bar = fContainer->ScrollBar(B_HORIZONTAL)) {
		float total = fColumns.TotalWidth();
		float width = Bounds().Width() + 1;
		bar->SetRange(0, std::max(0.0f, total - width));
		bar->SetProportion(total > 0 ? std::min(1.0f, width / total) : 1.0f);
		bar->SetSteps(10, std::max(10.0f, width - 10));
		bar->SetValue(fScrollX);
	}
	fInScrollUpdate = false;
}

void ColumnListView::ScrollBarMoved(orientation direction, float value)
{
	if (fInScrollUpdate)
		return;
	// The bar works in fractions, the list in whole rows: a value of 2.6 goes to row 3.
	if (direction == B_VERTICAL)
		ScrollToRow(int32(std::lround(value)));
	else
		SetScrollX(value);
}

// Takes any position and lets ClampScroll bring it into range; when the top row ends up unchanged,
// nothing is redrawn.
void ColumnListView::ScrollToRow(int32 visiblePosition)
{
	int32 before = fFirstRow;
	fFirstRow = visiblePosition;
	ClampScroll();
	if (fFirstRow == before)
		return;
	UpdateScrollBars();
	Invalidate();
}

void ColumnListView::SetScrollX(float x)
{
	float before = fScrollX;
	fScrollX = x;
	ClampScroll();
	if (fScrollX == before)
		return;
	UpdateScrollBars();
	Invalidate();
	if (fHeader)
		fHeader->Invalidate();
}

void ColumnListView::ScrollToSelection()
{
	ScrollToRowOf(CurrentSelection(0));
}

void ColumnListView::ScrollToRowOf(int32 index)
{
	int32 position = fRows.VisiblePositionOf(index);
	if (position < 0)
		return;
	// Scrolls the shorter way: a row above becomes the top one, a row below the bottom one. With
	// 10 rows on screen, position 25 below the view makes 16 the top row.
	if (position < fFirstRow)
		ScrollToRow(position);
	else if (position >= fFirstRow + CountRowsOnScreen())
		ScrollToRow(position - CountRowsOnScreen() + 1);
}

int32 ColumnListView::RowAt(BPoint where) const
{
	// Without this, a point at y -5 in a list scrolled to row 10 would give position 9, a real row
	// that is not under the pointer.
	if (where.y < 0)
		return -1;
	int32 position = fFirstRow + int32(std::floor(where.y / fRowHeight));
	return fRows.VisibleAt(position);
}

// For a hidden row the position is negative and the frame lies above the view, so check
// VisiblePositionOf first where that matters.
BRect ColumnListView::RowFrame(int32 index) const
{
	int32 position = fRows.VisiblePositionOf(index);
	float top = float(position - fFirstRow) * fRowHeight;
	BRect bounds = Bounds();
	return BRect(bounds.left, top, bounds.right, top + fRowHeight - 1);
}

void ColumnListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	// Stretching comes before clamping, because it changes the total width that limits the
	// horizontal offset.
	UpdateStretch();
	ClampScroll();
	UpdateScrollBars();
	Invalidate();
}

// Drawing

void ColumnListView::Draw(BRect)
{
	BRect bounds = Bounds();
	int32 visible = fRows.CountVisible();
	// One row beyond the whole ones, which covers a row cut by the bottom edge: with 5 whole rows
	// on screen and the top at 0, positions 0 to 5 are drawn.
	int32 last = std::min(visible - 1, fFirstRow + CountRowsOnScreen());
	for (int32 position = fFirstRow; position <= last; position++) {
		int32 index = fRows.VisibleAt(position);
		float top = float(position - fFirstRow) * fRowHeight;
		DrawRow(index, BRect(bounds.left, top, bounds.right, top + fRowHeight - 1),
			fRows.IsItemSelected(index));
	}
}

// Walks the columns in display order, moving left by each shown column's width plus one pixel.
// Columns outside the view still take part in the walk, since the indent and the later positions
// depend on them, but are not drawn.
void ColumnListView::DrawRow(int32 index, BRect frame, bool selected)
{
	CLVListItem* item = fRows.ItemAt(index);
	rgb_color background = selected ? ui_color(B_CONTROL_HIGHLIGHT_COLOR)
		: ui_color(B_DOCUMENT_BACKGROUND_COLOR);
	rgb_color text = ui_color(B_DOCUMENT_TEXT_COLOR);
	if (selected)
		text = is_dark(background) ? make_color(255, 255, 255) : make_color(0, 0, 0);
	if (selected) {
		SetHighColor(background);
		FillRect(frame);
	}
	SetLowColor(background);
	SetHighColor(text);

	float viewRight = Bounds().right;
	float left = -fScrollX;
	bool afterExpander = false;
	for (int32 column : fColumns.DisplayOrder()) {
		const CLVColumn* info = fColumns.ColumnAt(column);
		if (!info->IsShown())
			continue;
		float right = left + info->Width();
		// The first column right of the expander that can grow (not an icon's) shows the
		// outline by its indent.
		float indent = 0;
		// The flag stays set past columns of fixed width and is cleared by the first resizable
		// one, so just one column is indented, by 24 pixels for a row at level 2.
		if (info->Flags() & CLV_EXPANDER)
			afterExpander = fHierarchical;
		else if (afterExpander && !(info->Flags() & CLV_NOT_RESIZABLE)) {
			indent = float(item->OutlineLevel()) * kOutlineIndent;
			afterExpander = false;
		}
		// Also leaves out a cell whose indent has used up its whole width.
		if (right >= 0 && left <= viewRight && left + indent < right) {
			BRect cell(left + indent, frame.top, right, frame.bottom);
			if (info->Flags() & CLV_EXPANDER) {
				if (fHierarchical && item->IsSuperItem()) {
					BRect box = ExpanderFrame(frame, item);
					// An expanded row gets a triangle pointing down, a collapsed one a triangle
					// pointing right.
					if (item->IsExpanded())
						FillTriangle(box.LeftTop(), box.RightTop(),
							BPoint((box.left + box.right) / 2, box.bottom));
					else
						FillTriangle(box.LeftTop(), box.LeftBottom(),
							BPoint(box.right, (box.top + box.bottom) / 2));
				}
			} else {
				item->DrawItemColumn(this, cell, column, selected);
			}
		}
		left = right + 1;
	}
	// Where the keyboard is, while it works the list.
	if (IsFocus() && index == fRows.CurrentRow() && fRows.CountItems() > 1) {
		SetHighColor(selected ? text : ui_color(B_KEYBOARD_NAVIGATION_COLOR));
		StrokeRect(frame);
	}
}

// Input

void ColumnListView::MouseDown(BPoint where)
{
	fTyped.clear();
	if (!IsFocus())
		MakeFocus(true);
	int32 clicks = 1;
	uint32 modifiers = current_modifiers(this, &clicks);
	int32 index = RowAt(where);
	// A press below the last row clears the selection.
	if (index < 0) {
		fLastClickRow = -1;
		DeselectAll();
		return;
	}
	CLVListItem* item = ItemAt(index);
	// The box reacts 3 pixels beyond each side. A press on it only opens or closes the row and
	// leaves the selection to Expand and Collapse.
	if (fHierarchical && item->IsSuperItem()
		&& ExpanderFrame(RowFrame(index), item).InsetByCopy(-3, -3).Contains(where)) {
		if (item->IsExpanded())
			Collapse(item);
		else
			Expand(item);
		return;
	}
	// Both clicks must hit the same row; otherwise the second counts as a first click on its row.
	// Resetting the row afterwards makes a third quick click an ordinary one instead of another
	// invocation.
	if (clicks >= 2 && index == fLastClickRow) {
		// The first click of the pair already selected the row.
		fLastClickRow = -1;
		Invoke();
		return;
	}
	fLastClickRow = index;
	bool range = modifiers & B_SHIFT_KEY;
	bool toggle = modifiers & (B_COMMAND_KEY | B_CONTROL_KEY);
	fPressRow = index;
	fPressPoint = where;
	fDragging = fDragTried = false;
	// A plain press on a selected row may begin a drag of the whole selection: its click
	// waits for the release.
	fPressOnSelection = !range && !toggle && IsItemSelected(index);
	if (!fPressOnSelection)
		SelectionDone(fRows.ClickRow(index, range, toggle));
}

// Carries out the click that MouseDown put off, unless a drag began. Rows may have been removed
// while the button was down, hence the check against the count.
void ColumnListView::MouseUp(BPoint)
{
	if (fPressRow >= 0 && fPressOnSelection && !fDragging && fPressRow < CountItems())
		SelectionDone(fRows.ClickRow(fPressRow, false, false));
	fPressRow = -1;
	fPressOnSelection = false;
	fDragging = fDragTried = false;
}

bool ColumnListView::InitiateDrag(BPoint, int32, bool)
{
	return false;
}

void ColumnListView::MouseMoved(BPoint where, uint32 transit, const BMessage*)
{
	uint32 buttons = 0;
	if (BMessage* message = Window() ? Window()->CurrentMessage() : nullptr)
		buttons = uint32(message->GetInt32("buttons", 0));
	bool outside = transit == B_EXITED_VIEW || transit == B_OUTSIDE_VIEW;
	// No tooltip while a button is held or the pointer is outside the view.
	SetToolTip(outside || buttons != 0 ? "" : ToolTipAt(where).c_str());
	// Distance is the larger of the two axes: a move of 3 by 3 pixels is still a click, 4 by 0
	// tries a drag. InitiateDrag gets the point of the press, not the pointer's present place.
	if (fPressRow >= 0 && !fDragTried && (buttons & B_PRIMARY_MOUSE_BUTTON)
		&& std::max(std::fabs(where.x - fPressPoint.x), std::fabs(where.y - fPressPoint.y))
			>= kDragDistance) {
		// Once a press.
		fDragTried = true;
		fDragging = InitiateDrag(fPressPoint, fPressRow, fPressOnSelection);
	}
}

void ColumnListView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (!active)
		SetToolTip("");
}

// One notch moves 3 rows down or up, or 30 pixels sideways.
void ColumnListView::MouseWheel(float deltaX, float deltaY)
{
	// Another cell comes under the pointer; the next move tells which.
	SetToolTip("");
	if (deltaY != 0)
		ScrollToRow(fFirstRow + int32(std::lround(deltaY * kWheelRows)));
	if (deltaX != 0)
		SetScrollX(fScrollX + deltaX * kWheelRows * 10);
}

// Steps over visible positions, so hidden rows are passed by, and stops at either end: -10 from
// position 2 gives 0. With no row to start from, moving down begins at the first row and moving up
// at the last.
void ColumnListView::MoveSelection(int32 delta, bool extend)
{
	int32 visible = fRows.CountVisible();
	if (visible == 0)
		return;
	// From the row the keyboard is at, else the first selected one.
	int32 from = fRows.CurrentRow();
	if (from < 0 || fRows.VisiblePositionOf(from) < 0)
		from = CurrentSelection(0);
	int32 current = fRows.VisiblePositionOf(from);
	int32 target = current < 0 ? (delta > 0 ? 0 : visible - 1)
		: std::clamp(current + delta, 0, visible - 1);
	int32 index = fRows.VisibleAt(target);
	bool changed = fRows.MoveToRow(index, extend);
	// SelectionDone redraws nothing when the selection stays the same, yet the keyboard's frame
	// may have moved to this row.
	if (!changed)
		InvalidateItem(index);
	SelectionDone(changed);
	ScrollToRowOf(index);
}

namespace {

char folded(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Ignores the case of ASCII letters only; other bytes must match exactly. A text shorter than the
// prefix stops at its terminator, so nothing is read beyond it.
bool starts_with(const char* text, const std::string& prefix)
{
	for (size_t i = 0; i < prefix.size(); i++) {
		if (text[i] == '\0' || folded(text[i]) != folded(prefix[i]))
			return false;
	}
	return true;
}

}

// True means the key was used as typing, even when no row matches, and KeyDown then does nothing
// more. False leaves the key to KeyDown, as for control characters such as the arrows and Enter,
// or with a command modifier held.
bool ColumnListView::TypeAhead(const char* bytes, int32 numBytes)
{
	if (fTypeAheadColumn < 0 || numBytes <= 0)
		return false;
	uint32 held = current_modifiers(this);
	if (held & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_MENU_KEY))
		return false;
	auto lead = uint8(bytes[0]);
	bigtime_t now = system_time();
	// Typing goes on while the keys come less than kTypeAheadPause apart; KeyDown and MouseDown
	// end it early by clearing fTyped.
	bool going = now - fLastTyped < kTypeAheadPause && !fTyped.empty();
	// Printable characters only; a blank only inside what is being typed.
	if (lead < 0x20 || lead == 0x7f || (lead == ' ' && !going))
		return false;
	fTyped = going ? fTyped + std::string(bytes, size_t(numBytes)) : std::string(bytes,
		size_t(numBytes));
	fLastTyped = now;
	int32 visible = fRows.CountVisible();
	if (visible == 0)
		return true;
	// The same letter again goes on to the next row it starts; anything else looks from
	// the row the keyboard is at, so that a row that still matches stays.
	std::string sought = fTyped;
	std::string first = sought.substr(0, size_t(numBytes));
	// Tells whether the typed text is one character over and over, counted in bytes of the latest
	// key, so a character of several bytes works too. "sss" is sought as "s", whereas "se" is
	// sought whole.
	bool again = sought.size() > first.size() && sought.size() % first.size() == 0;
	for (size_t at = first.size(); again && at < sought.size(); at += first.size()) {
		for (size_t i = 0; i < first.size(); i++)
			again = again && folded(sought[at + i]) == folded(first[i]);
	}
	if (again)
		sought = sought.substr(0, size_t(numBytes));
	int32 from = std::max(0, fRows.VisiblePositionOf(fRows.CurrentRow()));
	// A single character starts one row past the current one, or at the top when there is none.
	if (again || sought.size() == size_t(numBytes))
		from = fRows.CurrentRow() < 0 ? 0 : from + 1;
	for (int32 step = 0; step < visible; step++) {
		// The remainder wraps the search around: with 5 visible rows and a start at 4, the
		// positions tried are 4, 0, 1, 2 and 3.
		int32 index = fRows.VisibleAt((from + step) % visible);
		auto item = dynamic_cast<const CLVEasyItem*>(fRows.ItemAt(index));
		const char* text = item ? item->GetColumnContentText(fTypeAheadColumn) : nullptr;
		if (text != nullptr && starts_with(text, sought)) {
			SelectionDone(fRows.MoveToRow(index, false));
			ScrollToRowOf(index);
			return true;
		}
	}
	return true;
}

void ColumnListView::KeyDown(const char* bytes, int32 numBytes)
{
	// Typing gets the key first; the navigation keys below are control characters that TypeAhead
	// turns down.
	if (TypeAhead(bytes, numBytes))
		return;
	// Any other key starts what is typed afresh.
	fTyped.clear();
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	bool extend = current_modifiers(this) & B_SHIFT_KEY;
	int32 page = std::max<int32>(1, CountRowsOnScreen() - 1);
	switch (uint8(bytes[0])) {
		case B_UP_ARROW:
			MoveSelection(-1, extend);
			break;
		case B_DOWN_ARROW:
			MoveSelection(1, extend);
			break;
		case B_PAGE_UP:
			MoveSelection(-page, extend);
			break;
		case B_PAGE_DOWN:
			MoveSelection(page, extend);
			break;
		case B_HOME:
			// A step as long as the list reaches its end from any row, since MoveSelection clamps
			// the target.
			MoveSelection(-fRows.CountVisible(), extend);
			break;
		case B_END:
			MoveSelection(fRows.CountVisible(), extend);
			break;
		case B_ENTER:
			if (CurrentSelection(0) >= 0)
				Invoke();
			break;
		default:
			BView::KeyDown(bytes, numBytes);
			break;
	}
}
