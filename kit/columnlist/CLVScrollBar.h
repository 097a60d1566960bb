#pragma once
// A scroll bar of a ColumnListView: it tells the list where it was moved instead of
// scrolling a view, because the list scrolls by rows vertically.

#include "kit/interface/ScrollBar.h"

class ColumnListView;

class CLVScrollBar final : public BScrollBar {
public:
	CLVScrollBar(BRect frame, const char* name, ColumnListView* list, orientation direction);

	void ValueChanged(float newValue) override;

private:
	ColumnListView* fList;
};
