#pragma once
// What holds a ColumnListView: a border, the header row above the list, the scroll bars
// along the right and bottom edges and the corner piece between them. Made by the list's
// constructor; it owns the list and its header. Lives on its window's thread.
//
// The parts are named so that a window can find and rearrange them: the header
// "ColumnHeader", the bars "HScrollBar" and "VScrollBar", the corner "Corner"; an owner may
// rename them (BHandler::SetName).

#include "kit/interface/View.h"

class BScrollBar;
class CLVHeaderView;
class ColumnListView;

class CLVContainerView : public BView {
public:
	CLVContainerView(BRect frame, ColumnListView* list, uint32 resizingMode, bool horizontal,
		bool vertical, bool corner, border_style border, float headerHeight);
	~CLVContainerView() override;

	ColumnListView* List() const { return fList; }
	CLVHeaderView* Header() const { return fHeader; }
	// nullptr for a bar the list was made without.
	BScrollBar* ScrollBar(orientation direction) const;
	BView* Corner() const { return fCorner; }
	border_style Border() const { return fBorder; }

	void Draw(BRect updateRect) override;

private:
	ColumnListView* fList;
	CLVHeaderView* fHeader = nullptr;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	BView* fCorner = nullptr;
	border_style fBorder;
};
