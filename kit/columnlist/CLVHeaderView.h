#pragma once
// The header row of a ColumnListView: one native header section per header cell (a column,
// or columns merged with the next), showing the sort keys. A click sorts, a drag moves the
// column, a drag of a section's right edge resizes it and a double click on it fits the
// column to what it shows. Made by the list; lives on its window's thread.

#include "kit/interface/View.h"

class ColumnListView;

class CLVHeaderView : public BView {
public:
	CLVHeaderView(BRect frame, ColumnListView* list);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;

	// The width a section needs to show the column's label whole beside a sort mark: the
	// label in the header's font and kLabelRoom (0 for a column without label).
	float LabelWidth(int32 index) const;
	// The section's margins and the sort mark beside the label.
	static constexpr float kLabelRoom = 30;

	// How near a section's right edge (in pixels) a press resizes instead of sorting.
	static constexpr float kResizeZone = 3;
	// How far the pointer moves before a press on a section becomes a drag.
	static constexpr float kDragThreshold = 4;

private:
	// The secondary button: a menu of the columns that may be hidden, each marked while shown;
	// picking one shows or hides it.
	void ShowColumnsMenu(BPoint where);

	enum class Tracking { None, Press, Drag, Resize };

	ColumnListView* fList;
	Tracking fTracking = Tracking::None;
	int32 fColumn = -1;        // the owner column of the section pressed
	BPoint fPressPoint;
	float fResizeOffset = 0;   // from the pointer to the column's right edge
	bool fExtend = false;      // shift held at the press
};
