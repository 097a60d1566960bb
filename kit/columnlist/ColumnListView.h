#pragma once
// A list of rows in columns, with a header row, inside a CLVContainerView that adds the
// border, the scroll bars and the corner piece. The list draws itself through the kit (only
// the rows on show), so it looks and behaves the same whatever the backend; the header and
// the scroll bars are the desktop's native controls.
//
// The list owns its columns, not its rows. It lives on its window's thread and is used with
// the window locked. Row indices count the full list; columns are addressed by their index
// of creation whatever order the user has dragged them into.
//
// The user: a click selects a row, shift-click a range from the last row clicked, a
// control-click adds or removes one row; a double-click on a row, or Enter, sends the
// invocation message. The arrows, the page keys, Home and End move the selection, with
// shift from its anchor; where a column is set for it, typing the first letters of a row's
// text there selects that row. A click on a sortable header sorts by that column (see
// CLVSortOrder.h; shift adds a further key); dragging a header moves the column, dragging
// its right edge resizes it.

#include <memory>
#include <string>
#include <unordered_map>

#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVColumnLayout.h"
#include "kit/columnlist/CLVRowList.h"
#include "kit/columnlist/CLVSortOrder.h"
#include "kit/interface/Font.h"
#include "kit/interface/Invoker.h"
#include "kit/interface/View.h"

class CLVContainerView;
class CLVHeaderView;
class CLVListItem;

enum list_view_type {
	B_SINGLE_SELECTION_LIST = 0,
	B_MULTIPLE_SELECTION_LIST,
};

class ColumnListView : public BView, public BInvoker, public CLVColumnOwner {
public:
	// frame is the container's, in its parent's coordinates; the container comes back
	// through containerView and is what the caller adds to its view (it owns the list).
	ColumnListView(BRect frame, CLVContainerView** containerView, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
		list_view_type type = B_SINGLE_SELECTION_LIST, bool hierarchical = false,
		bool horizontal = true, bool vertical = true, bool scrollViewCorner = true,
		border_style border = B_NO_BORDER, const BFont* labelFont = be_plain_font);
	~ColumnListView() override;

	// Columns. The list takes the column; false for one already in a list.
	bool AddColumn(CLVColumn* column);
	// The column is the caller's again; the sort keys forget it.
	bool RemoveColumn(CLVColumn* column);
	int32 CountColumns() const { return fColumns.CountColumns(); }
	CLVColumn* ColumnAt(int32 index) const { return fColumns.ColumnAt(index); }
	int32 IndexOfColumn(const CLVColumn* column) const { return fColumns.IndexOfColumn(column); }
	// order holds CountColumns() indices of creation, left to right.
	bool SetDisplayOrder(const int32* order);
	void GetDisplayOrder(int32* order) const;
	const CLVColumnLayout& Layout() const { return fColumns; }
	// The user's gestures, also for code: obey the columns' flags.
	bool MoveColumn(int32 index, int32 toPosition);
	bool ResizeColumn(int32 index, float width);
	// The column that takes the room the list has beyond the other columns, so that it
	// grows and shrinks with the list while the others keep their widths; it is never
	// narrower than the width last given to it (by code or the user). -1: none.
	void SetStretchColumn(int32 index);
	int32 StretchColumn() const { return fStretchColumn; }
	// The width last given to a column by code or the user: the stretch column's least
	// width, whatever room it takes now; any other column's width.
	float GivenWidth(int32 index) const;
	// The width that shows the column's label and the widest content of the rows on show
	// whole, never below its minimum.
	float FittingWidth(int32 index) const;
	// Resizes the column to its fitting width, as a double click on its header's right
	// edge does; false for a column that cannot be resized.
	bool FitColumn(int32 index);
	// The whole text of the cell at a point of the view when the cell shows it cut (too
	// narrow, or partly beyond the view's edge); "" otherwise. The list shows it as the
	// tooltip while the pointer rests there.
	std::string CutTextAt(BPoint where) const;
	// What the list shows as the tooltip at a point: the row's own text for that cell
	// (CLVListItem::ToolTip), else the cut text.
	std::string ToolTipAt(BPoint where) const;

	// Rows.
	bool AddItem(CLVListItem* item);
	bool AddItem(CLVListItem* item, int32 index);
	CLVListItem* RemoveItem(int32 index);
	bool RemoveItem(CLVListItem* item);
	// Removes every row; the rows are the caller's to delete, unless a subclass that owns
	// its rows deletes them here.
	virtual void MakeEmpty();
	int32 CountItems() const { return fRows.CountItems(); }
	bool IsEmpty() const { return fRows.CountItems() == 0; }
	CLVListItem* ItemAt(int32 index) const { return fRows.ItemAt(index); }
	CLVListItem* FirstItem() const { return ItemAt(0); }
	CLVListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	int32 IndexOf(const CLVListItem* item) const { return fRows.IndexOf(item); }
	// Redraws a row after its content changed.
	void InvalidateItem(int32 index);

	// Selection.
	void SetListType(list_view_type type);
	list_view_type ListType() const { return fListType; }
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	void Deselect(int32 index);
	void DeselectAll();
	bool IsItemSelected(int32 index) const { return fRows.IsItemSelected(index); }
	// The index of the n-th selected row, counting from 0, or -1 past the last.
	int32 CurrentSelection(int32 n = 0) const { return fRows.CurrentSelection(n); }
	int32 CountSelected() const { return fRows.CountSelected(); }
	// Called after every change of the selection, by the user or by code.
	virtual void SelectionChanged();
	// Sent (a copy, with "index") to the target after every change of the selection.
	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage.get(); }

	// The invocation message, sent to the target (the window unless set) with "index" of
	// the first selected row, on a double-click on a row or on Enter.
	void SetInvocationMessage(BMessage* message) { SetMessage(message); }
	BMessage* InvocationMessage() const { return Message(); }
	status_t Invoke(BMessage* message = nullptr) override;

	// Sorting. Nothing is sorted until a comparison or a key function is set; with both, the
	// keys decide. Keys are read once per row and sort (see CLVSortKey.h), so they are the
	// fast way to sort by anything but the standard text comparison.
	void SetSortFunction(CLVCompareFuncPtr compare) { fCompare = compare; }
	CLVCompareFuncPtr SortFunction() const { return fCompare; }
	void SetSortKeyFunction(CLVSortKeyFuncPtr keys) { fSortKeys = keys; }
	CLVSortKeyFuncPtr SortKeyFunction() const { return fSortKeys; }
	// Makes the column the only key (ascending), adds it as a further key, or changes it.
	void SetSortKey(int32 column);
	void AddSortKey(int32 column);
	void SetSortMode(int32 column, CLVSortMode mode);
	CLVSortMode SortMode(int32 column) const { return fSortOrder.ModeOf(column); }
	const CLVSortOrder& SortOrder() const { return fSortOrder; }
	// Every key at once (an empty order takes the list out of every sort); the rows move
	// only at the next SortItems. Keys naming no column are left out.
	void SetSortOrder(const CLVSortOrder& order);
	// Sorts the rows by the keys now; with no key they return to their order of arrival.
	void SortItems();
	// A click on a column's header, as the user gives it.
	void HeaderClicked(int32 column, bool extend);

	// Filter: only the rows it accepts are shown, drawn, clicked and selected (see
	// CLVRowList::SetFilter: a hidden row's selection waits for it to show again). An empty
	// filter shows every row. Sorting sorts every row; rows added are asked as they come.
	void SetFilter(CLVRowFilter accepts, CLVFilterChange change = CLV_FILTER_NEW);
	bool IsFiltered() const { return fRows.IsFiltered(); }
	// The rows on show: every row but those the filter or a collapsed row hides.
	int32 CountVisible() const { return fRows.CountVisible(); }
	// The full index of the row at that place among those on show, or -1.
	int32 VisibleAt(int32 position) const { return fRows.VisibleAt(position); }

	// Outline.
	bool IsHierarchical() const { return fHierarchical; }
	void Expand(CLVListItem* item);
	void Collapse(CLVListItem* item);

	// Scrolling, in rows and pixels. The first row on show, and how many fit.
	void ScrollToRow(int32 visiblePosition);
	void ScrollToSelection();
	// Scrolls just enough that the row is on show.
	void ScrollToRowOf(int32 index);
	// The row the keyboard is at: the last clicked or moved to; -1 for none.
	int32 CurrentRow() const { return fRows.CurrentRow(); }
	int32 FirstVisibleRow() const { return fFirstRow; }
	int32 CountRowsOnScreen() const;
	float ScrollX() const { return fScrollX; }
	void SetScrollX(float x);
	float RowHeight() const { return fRowHeight; }
	// Typing selects the first row, from the one the keyboard is at, whose text in this
	// column starts with what was typed (letters of either case alike) since a pause of
	// kTypeAheadPause; typing one letter again goes on to the next row it starts. -1: off.
	void SetTypeAheadColumn(int32 column) { fTypeAheadColumn = column; }
	static constexpr bigtime_t kTypeAheadPause = 1000000;

	// The full index of the row under a point of the view, or -1.
	int32 RowAt(BPoint where) const;
	// The frame of a row on screen (in view coordinates), whether or not it is visible.
	BRect RowFrame(int32 index) const;

	// StringWidth, remembered for the texts most recently measured in the list's font.
	float CachedStringWidth(const char* text, int32 length) const;

	CLVContainerView* Container() const { return fContainer; }
	CLVHeaderView* HeaderView() const { return fHeader; }
	const BFont& LabelFont() const { return fLabelFont; }

	// BView.
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	// The pointer moved a few pixels with the primary button held since it pressed a row:
	// the selected rows may be dragged. A press on a row already selected keeps the
	// selection until the button is released without a drag. True when a drag began; the
	// default begins none.
	virtual bool InitiateDrag(BPoint where, int32 index, bool wasSelected);
	static constexpr float kDragDistance = 4;
	void WindowActivated(bool active) override;
	void MouseWheel(float deltaX, float deltaY) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;
	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

	// CLVColumnOwner.
	void ColumnChanged(CLVColumn* column) override;
	CLVSortMode ColumnSortMode(const CLVColumn* column) const override;
	void SetColumnSortMode(CLVColumn* column, CLVSortMode mode) override;

	// Kit internals: the scroll bars move the list.
	void ScrollBarMoved(orientation direction, float value);

	// The expand/collapse triangle's size, and how far each outline level indents the
	// first resizable column shown right of the expander.
	static constexpr float kExpanderSize = 10;
	static constexpr float kOutlineIndent = 12;

private:
	void RowsChanged();
	void ColumnsChanged();
	void UpdateScrollBars();
	void ClampScroll();
	void SelectionDone(bool changed);
	int32 ExpanderColumn() const;
	BRect ExpanderFrame(BRect rowFrame, const CLVListItem* item) const;
	void DrawRow(int32 index, BRect frame, bool selected);
	void MoveSelection(int32 delta, bool extend);
	void UpdateStretch();
	// Whether the key was typed to find a row (see SetTypeAheadColumn).
	bool TypeAhead(const char* bytes, int32 numBytes);

	CLVColumnLayout fColumns;
	CLVRowList fRows;
	CLVSortOrder fSortOrder;
	CLVCompareFuncPtr fCompare = nullptr;
	CLVSortKeyFuncPtr fSortKeys = nullptr;
	list_view_type fListType;
	bool fHierarchical;
	BFont fLabelFont;
	std::unique_ptr<BMessage> fSelectionMessage;

	CLVContainerView* fContainer = nullptr;
	CLVHeaderView* fHeader = nullptr;
	float fRowHeight = 16;
	int32 fFirstRow = 0;      // visible position of the top row
	float fScrollX = 0;
	int32 fLastClickRow = -1; // for double-clicks: the row of the first click
	// The press that may begin a drag: its row (-1 for none) and point, whether the row was
	// selected already (its click then waits for the release), whether a drag began.
	int32 fPressRow = -1;
	BPoint fPressPoint;
	bool fPressOnSelection = false;
	bool fDragTried = false;
	bool fDragging = false;
	bool fInScrollUpdate = false;
	int32 fStretchColumn = -1;
	float fStretchBase = 0;     // the width the stretch column was last given
	bool fStretching = false;   // the list itself is setting the stretch column's width
	int32 fTypeAheadColumn = -1;
	std::string fTyped;
	bigtime_t fLastTyped = 0;
	mutable std::unordered_map<std::string, float> fWidths;
};
