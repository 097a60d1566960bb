/*
 * Lays out the header, the list, the bars and the corner inside the border once, in the
 * constructor; from then on each child's resizing mode keeps it in place. The view draws only the
 * border itself, in the inset its children leave free. The destructor deletes the list before the
 * base class takes the other children down.
 */
#include "kit/columnlist/CLVContainerView.h"

#include "kit/columnlist/CLVHeaderView.h"
#include "kit/columnlist/CLVScrollBar.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/ScrollView.h"

CLVContainerView::CLVContainerView(BRect frame, ColumnListView* list, uint32 resizingMode,
	bool horizontal, bool vertical, bool corner, border_style border, float headerHeight)
	:
	BView(frame, nullptr, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS),
	fList(list),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// The same frame as any scroll view's.
	float inset = BScrollView::BorderSize(border);
	BRect inner = Bounds().InsetByCopy(inset, inset);
	// Edges are inclusive, so a bar takes its width plus one: with inner.right 200 and a bar width
	// of 14 the list ends at 185 and the bar covers 186 to 200.
	float listRight = vertical ? inner.right - B_V_SCROLL_BAR_WIDTH - 1 : inner.right;
	float listBottom = horizontal ? inner.bottom - B_H_SCROLL_BAR_HEIGHT - 1 : inner.bottom;

	BRect headerFrame(inner.left, inner.top, listRight, inner.top + headerHeight);
	fHeader = new CLVHeaderView(headerFrame, list);
	AddChild(fHeader);

	list->MoveTo(inner.left, headerFrame.bottom + 1);
	// The list starts one pixel below the header, hence the extra 1 taken from its height.
	list->ResizeTo(listRight - inner.left, listBottom - headerFrame.bottom - 1);
	list->SetResizingMode(B_FOLLOW_ALL_SIDES);
	AddChild(list);

	if (vertical) {
		fVertical = new CLVScrollBar(BRect(listRight + 1, inner.top, inner.right, listBottom),
			"VScrollBar", list, B_VERTICAL);
		fVertical->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
		AddChild(fVertical);
	}
	if (horizontal) {
		fHorizontal = new CLVScrollBar(BRect(inner.left, listBottom + 1, listRight, inner.bottom),
			"HScrollBar", list, B_HORIZONTAL);
		fHorizontal->SetResizingMode(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		AddChild(fHorizontal);
	}
	// The corner is needed only where two bars meet; with one bar, that bar reaches the end of its
	// edge.
	if (horizontal && vertical && corner) {
		fCorner = new BView(BRect(listRight + 1, listBottom + 1, inner.right, inner.bottom),
			"Corner", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW);
		fCorner->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(fCorner);
	}
}

CLVContainerView::~CLVContainerView()
{
	// The list first, while the header and the bars it updates as it goes are still here.
	if (fList != nullptr && RemoveChild(fList))
		delete fList;
}

BScrollBar* CLVContainerView::ScrollBar(orientation direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void CLVContainerView::Draw(BRect)
{
	if (fBorder == B_NO_BORDER)
		return;
	kit::NativeControl frame;
	frame.kind = kit::ControlKind::Frame;
	frame.state = kit::kControlEnabled
		| (fBorder == B_PLAIN_BORDER ? uint32(kit::kControlPlain) : 0u);
	DrawNativeControl(frame, Bounds());
}
