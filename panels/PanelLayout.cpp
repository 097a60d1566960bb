/*
 * Resizes and moves the kit panel's views to free room for extra controls. Enlarge() comes first,
 * then NarrowList(), AddOptionsBox() and, once the box has its fitted children, FitBox(), which
 * may widen the window and then repeats the narrowing. The box is placed by the vertical bar as it
 * stands, so it relies on the narrowing done before.
 */
#include "panels/PanelLayout.h"

#include <algorithm>

#include "kit/interface/Box.h"
#include "kit/interface/Control.h"
#include "kit/interface/Window.h"

namespace {

const float kListWidth = 200;
// What the kit's panel keeps free around its views.
const float kWindowMargin = 10;

}

namespace panel_layout {

// Adds to the current limits, so a second call would grow the window again: a minimum of 300 by
// 200 becomes 400 by 290.
void Enlarge(BWindow* window)
{
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	minWidth += 100;
	minHeight += 90;
	window->SetSizeLimits(minWidth, maxWidth, minHeight, maxHeight);
	window->ResizeTo(minWidth, minHeight);
}

bool NarrowList(BWindow* window)
{
	BView* list = window->FindView("PoseView");
	BView* title = window->FindView("TitleView");
	BView* horizontal = window->FindView("HScrollBar");
	BView* count = window->FindView("CountVw");
	// Checked together before anything is resized, so the panel is not left half narrowed. The
	// vertical bar is optional and does not affect the result.
	if (list == nullptr || title == nullptr || horizontal == nullptr || count == nullptr)
		return false;
	list->ResizeTo(kListWidth, list->Bounds().Height());
	title->ResizeTo(kListWidth, title->Bounds().Height());
	// A count 60 wide leaves the bar 140, so the two together match the list.
	horizontal->ResizeTo(kListWidth - count->Bounds().Width(), horizontal->Bounds().Height());
	if (BView* vertical = window->FindView("VScrollBar"))
		vertical->MoveTo(horizontal->Frame().right + 1, vertical->Frame().top);
	return true;
}

BBox* AddOptionsBox(BWindow* window, BRect frame)
{
	BView* vertical = window->FindView("VScrollBar");
	BView* background = window->ChildAt(0);
	if (vertical == nullptr || background == nullptr)
		return nullptr;
	auto* box = new BBox(frame, "box", B_FOLLOW_TOP | B_FOLLOW_BOTTOM | B_FOLLOW_RIGHT,
		B_WILL_DRAW, B_FANCY_BORDER);
	box->SetLabel("Options");
	background->AddChild(box);
	box->MoveTo(vertical->Frame().right + 15, vertical->Frame().top);
	return box;
}

void WidenToChildren(BView* view, float spare)
{
	float needed = view->Bounds().Width();
	for (int32 i = 0; i < view->CountChildren(); i++)
		needed = std::max(needed, view->ChildAt(i)->Frame().right + spare);
	view->ResizeTo(needed, view->Bounds().Height());
}

void FitBox(BWindow* window, BBox* box)
{
	WidenToChildren(box, 10);
	float width = box->Frame().right + kWindowMargin;
	if (width <= window->Bounds().Width())
		return;
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	// A box that needs 530 in a window 480 wide gives 50, added to the minimum as well; the
	// maximum is raised if it would fall below that.
	float grow = width - window->Bounds().Width();
	window->SetSizeLimits(minWidth + grow, std::max(maxWidth, minWidth + grow), minHeight,
		maxHeight);
	window->ResizeTo(width, window->Bounds().Height());
	// The list took the new room as the window grew: it goes back to its width, and the box
	// to its place beside the bar.
	NarrowList(window);
	if (BView* vertical = window->FindView("VScrollBar"))
		box->MoveTo(vertical->Frame().right + 15, vertical->Frame().top);
}

void FitControl(BControl* control, bool keepRight)
{
	float width, height;
	control->GetPreferredSize(&width, &height);
	BRect bounds = control->Bounds();
	// A control 140 wide that prefers 170 gives 30; with keepRight it then moves left by 30, so
	// its right edge stays.
	float grow = std::max(0.0f, width - bounds.Width());
	control->ResizeTo(bounds.Width() + grow, std::max(bounds.Height(), height));
	if (keepRight)
		control->MoveBy(-grow, 0);
}

}
