#pragma once
// One column of a ColumnListView: its header label, width limits and behaviour flags.
// A column belongs to at most one list, which deletes it; its index of creation (the order
// it was added in) never changes, while its display position may when the user drags it.

#include <string>

#include "kit/support/SupportDefs.h"

enum CLVSortMode : int32 {
	CLV_SORT_ASCENDING = 0,
	CLV_SORT_DESCENDING = 1,
	CLV_NO_SORT = 2,
};

class ColumnListView;
class CLVColumn;

// What a column tells the list it belongs to. The list implements it; the models below
// the view are tested through it without a window.
class CLVColumnOwner {
public:
	virtual ~CLVColumnOwner() = default;
	virtual void ColumnChanged(CLVColumn* column) = 0;
	virtual CLVSortMode ColumnSortMode(const CLVColumn* column) const = 0;
	virtual void SetColumnSortMode(CLVColumn* column, CLVSortMode mode) = 0;
};

enum : uint32 {
	CLV_NOT_MOVABLE = 0x0001,        // the user cannot drag it to another position
	CLV_NOT_RESIZABLE = 0x0002,      // the user cannot drag its right edge
	CLV_LOCK_AT_BEGINNING = 0x0004,  // stays left of every column without this flag
	CLV_MERGE_WITH_RIGHT = 0x0008,   // its header area joins the next column's
	CLV_EXPANDER = 0x0010,           // shows the expand/collapse control of super-rows
	CLV_SORT_KEYABLE = 0x0020,       // a click on its header sorts the list by it
	CLV_LOCK_WITH_RIGHT = 0x0040,    // moves together with the column to its right
	CLV_HIDEABLE = 0x0080,           // the header's menu (secondary button) shows or hides it
};


class CLVColumn {
public:
	// label nullptr for a column with no header text. An expander column is fixed at
	// the expander width and cannot be moved or resized.
	CLVColumn(const char* label, float width = 20.0, uint32 flags = 0, float minWidth = 0.0);
	virtual ~CLVColumn() = default;
	CLVColumn(const CLVColumn&) = delete;
	CLVColumn& operator=(const CLVColumn&) = delete;

	const char* Label() const { return fHasLabel ? fLabel.c_str() : nullptr; }
	void SetLabel(const char* label);
	float Width() const { return fWidth; }
	float MinWidth() const { return fMinWidth; }
	// Clamped to the minimum width; the list relays out and redraws.
	void SetWidth(float width);
	uint32 Flags() const { return fFlags; }
	// A hidden column takes no room, draws nothing and keeps its width and place for when
	// it is shown again.
	bool IsShown() const { return fShown; }
	void SetShown(bool shown);

	// CLV_SORT_ASCENDING, CLV_SORT_DESCENDING, or CLV_NO_SORT while not a sort key.
	CLVSortMode SortMode() const;
	void SetSortMode(CLVSortMode mode);

	ColumnListView* Parent() const { return fParent; }
	// Index of creation within its list, -1 while not in a list.
	int32 Index() const { return fIndex; }

	// Kit internals: set by the list when the column is added.
	void Attach(CLVColumnOwner* owner, ColumnListView* parent, int32 index);

	static constexpr float kExpanderWidth = 20.0;

private:
	std::string fLabel;
	bool fHasLabel = false;
	float fWidth;
	float fMinWidth;
	uint32 fFlags;
	bool fShown = true;
	CLVColumnOwner* fOwner = nullptr;
	ColumnListView* fParent = nullptr;
	int32 fIndex = -1;
};
