#pragma once
// Views on tabs: a row of tabs across the top and a container below that shows the view of
// the tab on show; the other tabs' views are hidden in it. A click on a tab selects it. The
// tab view owns its tabs and, through them, their views. Lives on its window's thread.

#include <vector>

#include "kit/interface/Alert.h"
#include "kit/interface/View.h"
#include "kit/support/String.h"

class BTabView;

class BTab {
public:
	explicit BTab(BView* tabView = nullptr);
	virtual ~BTab();
	BTab(const BTab&) = delete;
	BTab& operator=(const BTab&) = delete;

	// Defaults to the view's name.
	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	bool IsSelected() const;
	// The tab owns the view; a new one replaces (and deletes) the old.
	virtual void SetView(BView* view);
	BView* View() const { return fView; }

private:
	friend class BTabView;

	BView* fView = nullptr;
	BTabView* fTabView = nullptr;
	BString fLabel;
	bool fHasLabel = false;
	bool fEnabled = true;
};

class BTabView : public BView {
public:
	BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
		uint32 resizingMode = B_FOLLOW_ALL,
		uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP
			| B_FRAME_EVENTS | B_NAVIGABLE);
	~BTabView() override;

	// Adds the view on a new tab (or the given one, which the tab view then owns).
	virtual void AddTab(BView* target, BTab* tab = nullptr);
	// The removed tab, with its view, is the caller's.
	virtual BTab* RemoveTab(int32 index);
	BTab* TabAt(int32 index) const;
	int32 CountTabs() const { return int32(fTabs.size()); }
	int32 IndexOf(const BTab* tab) const;
	BView* ViewForTab(int32 index) const;

	virtual void Select(int32 index);
	int32 Selection() const { return fSelection; }

	void SetTabWidth(button_width width);
	button_width TabWidth() const { return fTabWidth; }
	void SetTabHeight(float height);
	float TabHeight() const { return fTabHeight; }
	// The view the tabs' views live in: the tab view's bounds without the tab row.
	BView* ContainerView() const { return fContainer; }
	// Where a tab is drawn, in the tab view's coordinates.
	virtual BRect TabFrame(int32 index) const;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float width, float height) override;

private:
	float TabWidthFor(int32 index) const;

	std::vector<BTab*> fTabs;
	BView* fContainer;
	button_width fTabWidth;
	float fTabHeight;
	int32 fSelection = -1;
};
