#pragma once
// The contents list's view: a multi-column list that also opens a context menu when the
// secondary button alone is pressed, and owns its rows (emptying the list deletes them).
// Lives on its window's thread, used with the window locked.

#include "kit/columnlist/ColumnListView.h"

class BMenuItem;
class BPopUpMenu;

class MiCLV final : public ColumnListView {
public:
	// The list with multiple selection, an expander column's place, both scroll bars and the
	// corner, a raised border and headers in the plain font. The container to add to a view
	// comes back through container.
	MiCLV(BRect frame, CLVContainerView** container);
	~MiCLV() override;

	// A press of the secondary button alone opens the menu over a list with rows, leaving
	// the selection as it is, and posts the command picked to the window; any other press is
	// the list's own. Before every press the first two items follow the selection.
	void MouseDown(BPoint where) override;
	void AttachedToWindow() override;
	// Deletes the rows as it removes them.
	void MakeEmpty() override;
	// Drags the selected rows' entries out as files, made only once a drop takes them: the
	// window is handed B_COPY_TARGET and B_DRAG_ENDED, and answers with the files.
	bool InitiateDrag(BPoint where, int32 index, bool wasSelected) override;
	void MessageReceived(BMessage* message) override;

	BPopUpMenu* contextMenu;
	BMenuItem* unarchItem;
	BMenuItem* deleteItem;
};
