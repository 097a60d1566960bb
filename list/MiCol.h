#pragma once
// The contents list of the main window: a view holding the list of the archive's entries
// (listView, reached directly by the window), which it fills from "inls" messages, and the
// commands on its selection. Made and placed by the window, on whose thread it lives; every
// call is made with the window locked.

#include "kit/interface/View.h"

class BBitmap;
class BMessage;
class ColumnListView;
class MiCLV;

// The row icons, shared by every row of every list: made by the first MiCol, kept for the
// life of the process. 16 by 16, colour-mapped.
extern BBitmap* Folder_MICN;
extern BBitmap* Genfile_MICN;
// Encrypted entries: zip's own encryption, and AES, which unzip cannot read.
extern BBitmap* Locked_MICN;
extern BBitmap* LockedAes_MICN;

class MiCol final : public BView {
public:
	// The list fills the frame less 18 pixels on the right and 74 at the bottom, taken as
	// a rectangle of this view's own coordinates.
	explicit MiCol(BRect frame);
	~MiCol() override;

	// Appends one row for an "inls" message: its fields "0" to "8" in their columns, the
	// folder icon when the name ends with "/", else the document icon. Other fields are
	// ignored; a missing one leaves its cell empty.
	void AddCLVItems(ColumnListView* list, BMessage* entry);

	int32 DameNumItemsSeleccionados();
	bool HayAlgoSeleccionado();
	void SelecTodo();
	void DeselecTodo();
	// Each row selected becomes unselected and each other row selected.
	void InvertSeleccion();

	MiCLV* listView;
};
