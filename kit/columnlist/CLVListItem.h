#pragma once
// One row of a ColumnListView. A row belongs to at most one list; the list never deletes
// its rows (the owner of the rows does, after taking them out or emptying the list).
// A row is a super-row when rows of a deeper outline level follow it; collapsing it hides
// them. A list may hold millions of rows, so a row keeps its state in eight bytes: outline
// levels and minimum heights (in whole pixels, rounded up) go up to kMaxOutlineLevel and
// kMaxMinHeight, and larger ones are kept at those.

#include <string>

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BView;
class CLVRowList;

class CLVListItem {
public:
	explicit CLVListItem(uint32 outlineLevel = 0, bool superItem = false,
		bool expanded = false, float minHeight = 0.0);
	virtual ~CLVListItem() = default;
	CLVListItem(const CLVListItem&) = delete;
	CLVListItem& operator=(const CLVListItem&) = delete;

	static constexpr uint32 kMaxOutlineLevel = 4095;
	static constexpr float kMaxMinHeight = 4095;

	uint32 OutlineLevel() const { return fOutlineLevel; }
	bool IsSuperItem() const { return fFlags & kSuperItem; }
	void SetSuperItem(bool superItem) { SetFlag(kSuperItem, superItem); }
	// Changing it on a row in a list goes through ColumnListView::Expand and Collapse.
	bool IsExpanded() const { return fFlags & kExpanded; }
	void SetExpanded(bool expanded) { SetFlag(kExpanded, expanded); }
	bool IsSelected() const { return fFlags & kSelected; }
	// Whether the list's filter hides the row.
	bool IsFilteredOut() const { return fFlags & kFilteredOut; }
	float MinHeight() const { return float(fMinHeight); }
	void SetMinHeight(float height);

	// Draws the cell of one column (index of creation) into cellRect of the list view,
	// whose high and low colours are those of the row (selected or not). complete is
	// true when the row's background was just filled.
	virtual void DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool complete) = 0;
	// Asks the processor to bring what the row keeps elsewhere into its cache: the list
	// calls it ahead of asking about rows that lie far apart.
	virtual void Prefetch() const {}
	// The width of a column that shows the cell's content whole, in the owner's font; 0 for
	// a cell that shows nothing or a row that cannot tell.
	virtual float ContentWidth(const BView* owner, int32 column) const;
	// A text the row itself has to say over a column's cell, shown as the tooltip there in
	// place of a cut text; "" for none.
	virtual std::string ToolTip(int32 column) const;

private:
	friend class CLVRowList;

	// kFilteredOut: the list's filter hides the row; kSelectionKept: it was selected when
	// hidden, and is selected again when it shows.
	enum : uint8 {
		kSuperItem = 1, kExpanded = 2, kSelected = 4, kInList = 8, kFilteredOut = 16,
		kSelectionKept = 32
	};
	void SetFlag(uint8 flag, bool on) { fFlags = on ? uint8(fFlags | flag) : uint8(fFlags & ~flag); }

	// The order of arrival: rows that compare equal keep it, and a list taken out of
	// every sort returns to it.
	uint32 fSequence = 0;
	uint32 fFlags : 8 = 0;
	uint32 fOutlineLevel : 12 = 0;
	uint32 fMinHeight : 12 = 0;
};
