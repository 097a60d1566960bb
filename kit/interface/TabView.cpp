/*
 * Keeps a list of tabs and one container view that holds the view of each tab, with all but the
 * selected one hidden. Selection is an index, -1 for none, and Select is where one view is hidden
 * and the next shown; AddTab, RemoveTab, clicks and arrow keys go through it. Hides and shows must
 * stay paired, since they nest. Tab positions are not stored: TabFrame adds up the widths each
 * time, for drawing and for hit testing alike.
 */
#include "kit/interface/TabView.h"

#include <algorithm>
#include <cmath>

namespace {

const float kUsualTabWidth = 100;
// Room beside the label: the desktop's styles draw a tab's text inset by about 12 pixels
// each side, and shift the selected one.
const float kTabPadding = 32;

}

BTab::BTab(BView* tabView)
	: fView(tabView)
{
}

BTab::~BTab()
{
	// The view is taken out of its parent before it is deleted, so that the parent keeps no
	// pointer to it.
	if (fView != nullptr) {
		fView->RemoveSelf();
		delete fView;
	}
}

void BTab::SetLabel(const char* label)
{
	fLabel.SetTo(label);
	// Set even for an empty label, which then counts as chosen and is not replaced by the view's
	// name.
	fHasLabel = true;
	if (fTabView != nullptr)
		fTabView->Invalidate();
}

const char* BTab::Label() const
{
	if (fHasLabel || fView == nullptr)
		return fLabel.String();
	return fView->Name();
}

void BTab::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	if (fTabView != nullptr)
		fTabView->Invalidate();
}

bool BTab::IsSelected() const
{
	return fTabView != nullptr && fTabView->TabAt(fTabView->Selection()) == this;
}

void BTab::SetView(BView* view)
{
	if (view == fView)
		return;
	bool selected = IsSelected();
	if (fView != nullptr) {
		fView->RemoveSelf();
		delete fView;
	}
	fView = view;
	if (fTabView != nullptr && fView != nullptr) {
		// Hidden before it joins the container, so that the view of an unselected tab does not
		// appear over the one on show.
		if (!selected)
			fView->Hide();
		fTabView->ContainerView()->AddChild(fView);
	}
}

BTabView::BTabView(BRect frame, const char* name, button_width width, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fTabWidth(width)
{
	fTabHeight = LineHeight() + 8;
	BRect bounds = Bounds();
	fContainer = new BView(BRect(bounds.left, bounds.top + fTabHeight, bounds.right,
		bounds.bottom), "view container", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS);
	// The container paints no background of its own, which leaves the panel drawn by Draw visible
	// behind the tabs' views.
	fContainer->SetViewColor(B_TRANSPARENT_COLOR);
	AddChild(fContainer);
}

BTabView::~BTabView()
{
	// This runs before the base class is torn down, so each tab can still take its view out of the
	// container.
	for (BTab* tab : fTabs)
		delete tab;
}

void BTabView::AddTab(BView* target, BTab* tab)
{
	if (tab == nullptr)
		tab = new BTab(target);
	else if (target != nullptr && tab->View() != target)
		tab->SetView(target);
	// Set after SetView above: on a tab that belongs to no tab view yet, SetView then just swaps
	// the view, and adding it to the container is left to the lines below.
	tab->fTabView = this;
	fTabs.push_back(tab);
	if (tab->View() != nullptr) {
		tab->View()->Hide();
		fContainer->AddChild(tab->View());
	}
	// The first tab is selected as it arrives. If it is disabled, Select refuses and the selection
	// stays -1, to be tried again at the next AddTab or on attaching.
	if (fSelection < 0)
		Select(0);
	Invalidate();
}

BTab* BTabView::RemoveTab(int32 index)
{
	if (index < 0 || index >= CountTabs())
		return nullptr;
	BTab* tab = fTabs[size_t(index)];
	bool selected = index == fSelection;
	if (tab->View() != nullptr) {
		// An unselected view already carries one hide. The selected one gets its hide here, so the
		// single Show after the removal leaves either of them visible for the caller.
		if (selected)
			tab->View()->Hide();
		tab->View()->RemoveSelf();
		tab->View()->Show();
	}
	fTabs.erase(fTabs.begin() + index);
	tab->fTabView = nullptr;
	if (selected) {
		// Cleared first, because the next tab may now have the same index and Select would take it
		// for the one already on show. With three tabs and the last one removed, min(2, 1) selects
		// index 1.
		fSelection = -1;
		if (!fTabs.empty())
			Select(std::min(index, CountTabs() - 1));
	} else if (index < fSelection) {
		// The tabs after the removed one move down by one: with tab 3 selected, removing tab 1
		// makes the selection 2.
		fSelection--;
	}
	Invalidate();
	return tab;
}

BTab* BTabView::TabAt(int32 index) const
{
	if (index < 0 || index >= CountTabs())
		return nullptr;
	return fTabs[size_t(index)];
}

int32 BTabView::IndexOf(const BTab* tab) const
{
	auto it = std::find(fTabs.begin(), fTabs.end(), tab);
	return it == fTabs.end() ? -1 : int32(it - fTabs.begin());
}

BView* BTabView::ViewForTab(int32 index) const
{
	BTab* tab = TabAt(index);
	return tab != nullptr ? tab->View() : nullptr;
}

void BTabView::Select(int32 index)
{
	BTab* tab = TabAt(index);
	if (tab == nullptr || index == fSelection || !tab->IsEnabled())
		return;
	if (BTab* old = TabAt(fSelection)) {
		if (old->View() != nullptr)
			old->View()->Hide();
	}
	fSelection = index;
	if (tab->View() != nullptr)
		tab->View()->Show();
	Invalidate();
}

void BTabView::SetTabWidth(button_width width)
{
	fTabWidth = width;
	Invalidate();
}

void BTabView::SetTabHeight(float height)
{
	fTabHeight = std::max(height, 1.0f);
	BRect bounds = Bounds();
	fContainer->MoveTo(bounds.left, bounds.top + fTabHeight);
	fContainer->ResizeTo(bounds.Width(), std::max(bounds.Height() - fTabHeight, 0.0f));
	Invalidate();
}

// The index must be valid here; TabFrame checks it before calling.
float BTabView::TabWidthFor(int32 index) const
{
	switch (fTabWidth) {
		case B_WIDTH_FROM_LABEL:
			return std::ceil(StringWidth(fTabs[size_t(index)]->Label())) + kTabPadding;
		case B_WIDTH_FROM_WIDEST: {
			float widest = 0;
			for (const BTab* tab : fTabs)
				widest = std::max(widest, StringWidth(tab->Label()));
			return std::ceil(widest) + kTabPadding;
		}
		default:
			// A label 40 wide gets the usual 100, one 80 wide gets 112.
			return std::max(kUsualTabWidth,
				std::ceil(StringWidth(fTabs[size_t(index)]->Label())) + kTabPadding);
	}
}

BRect BTabView::TabFrame(int32 index) const
{
	if (index < 0 || index >= CountTabs())
		return BRect();
	float left = Bounds().left;
	for (int32 i = 0; i < index; i++)
		left += TabWidthFor(i);
	return BRect(left, Bounds().top, left + TabWidthFor(index) - 1, Bounds().top + fTabHeight - 1);
}

void BTabView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (fSelection < 0 && !fTabs.empty())
		Select(0);
}

void BTabView::Draw(BRect)
{
	BRect panel = Bounds();
	// The panel starts on the last row of the tabs, and the tabs are drawn after it, so they cover
	// that shared row.
	panel.top += fTabHeight - 1;
	kit::NativeControl frame;
	frame.kind = kit::ControlKind::TabPanel;
	DrawNativeControl(frame, panel);
	for (int32 i = 0; i < CountTabs(); i++) {
		kit::NativeControl tab;
		tab.kind = kit::ControlKind::Tab;
		tab.label = fTabs[size_t(i)]->Label();
		tab.state = (fTabs[size_t(i)]->IsEnabled() ? kit::kControlEnabled : 0u)
			| (i == fSelection ? uint32(kit::kControlSelected) : 0u)
			| (i == 0 ? uint32(kit::kControlFirst) : 0u)
			| (i == CountTabs() - 1 ? uint32(kit::kControlLast) : 0u)
			| (IsFocus() && i == fSelection ? uint32(kit::kControlFocused) : 0u);
		DrawNativeControl(tab, TabFrame(i));
	}
}

void BTabView::MouseDown(BPoint where)
{
	for (int32 i = 0; i < CountTabs(); i++) {
		// A click on a disabled tab ends here too, though Select leaves the selection as it was.
		if (TabFrame(i).Contains(where)) {
			Select(i);
			return;
		}
	}
	BView::MouseDown(where);
}

void BTabView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_LEFT_ARROW || bytes[0] == B_RIGHT_ARROW)) {
		int32 step = bytes[0] == B_LEFT_ARROW ? -1 : 1;
		// Disabled tabs are skipped and the search stops at the ends without wrapping round. With
		// no selection, the right arrow starts at tab 0.
		for (int32 i = fSelection + step; i >= 0 && i < CountTabs(); i += step) {
			if (fTabs[size_t(i)]->IsEnabled()) {
				Select(i);
				break;
			}
		}
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BTabView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	Invalidate();
}
