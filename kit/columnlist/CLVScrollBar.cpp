/*
 * Passes each value change of a scroll bar to its list, along with the bar's orientation.
 */
#include "kit/columnlist/CLVScrollBar.h"

#include "kit/columnlist/ColumnListView.h"

CLVScrollBar::CLVScrollBar(BRect frame, const char* name, ColumnListView* list,
	orientation direction)
	:
	BScrollBar(frame, name, nullptr, 0, 0, direction),
	fList(list)
{
}

void CLVScrollBar::ValueChanged(float newValue)
{
	fList->ScrollBarMoved(Orientation(), newValue);
}
