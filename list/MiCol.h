#pragma once
// The contents list of the main window: a view holding the list of the archive's entries
// (listView, reached directly by the window), which it fills from "inls" messages, and the
// commands on its selection. Made and placed by the window, on whose thread it lives; every
// call is made with the window locked.

#include <memory>
#include <string>
#include <vector>

#include "kit/columnlist/CLVSortOrder.h"
#include "kit/interface/View.h"
#include "list/NameFilter.h"

class BBitmap;
class BMessage;
class BTextControl;
class ColumnListView;
class MiCLV;

// The row icons, shared by every row of every list: made by the first MiCol, kept for the
// life of the process. 16 by 16, colour-mapped.
extern BBitmap* Folder_MICN;
extern BBitmap* Genfile_MICN;
// Encrypted entries: zip's own encryption, and AES, which unzip cannot read.
extern BBitmap* Locked_MICN;
extern BBitmap* LockedAes_MICN;
// An entry whose name another entry shows too, which no stored name tells apart.
extern BBitmap* NameClash_MICN;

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

	// The width a column starts with in the list's font: its width in the table of
	// columns, widened until its label, beside a sort mark, and its longest text of fixed
	// form (a date, a time, a CRC-32, a method, a ratio, a size of eight digits) show whole.
	float DefaultWidth(int32 column) const;
	// Widths for every column (by index of creation), as stored from an earlier session:
	// a width above 0 replaces the default, and the user's widths are then left as they
	// are when a listing ends. Name takes the room the window gives beyond the others.
	void SetColumnWidths(const std::vector<float>& widths);
	std::vector<float> ColumnWidths() const;

	// Around a listing of new rows. Until its end the rows stand in the order they came, so
	// the header shows no sort; at the end they are sorted by the keys the user chose
	// before or meanwhile, and Size and Length that still have their default widths grow
	// to show the largest numbers of the listing (largest: of the lengths; largestPacked:
	// of the sizes).
	void BeginListing();
	void EndListing(int64 largest, int64 largestPacked);
	// The keys the user sorts by, also while a listing holds them back.
	const CLVSortOrder& UserSortOrder() const;

	int32 DameNumItemsSeleccionados();
	bool HayAlgoSeleccionado();
	void SelecTodo();
	void DeselecTodo();
	// Each row selected becomes unselected and each other row selected.
	void InvertSeleccion();

	// The filter field above the list ("filter"): as the user types, only the rows whose
	// shown name passes (see NameFilter) stay on show, and the window is sent
	// kMsgFilterChanged. Escape in the field or the list clears it; the down arrow in the
	// field goes to the list.
	void SetFilterText(const char* text);
	const char* FilterText() const;
	void FocusFilter();
	bool IsFiltered() const;
	// The rows on show, and every row.
	int32 CountShown() const;
	int32 CountRows() const;
	BTextControl* FilterField() const { return filterField; }
	// "12 of 40,000 entries shown"
	static std::string ShownText(int32 shown, int32 total);

	void MessageReceived(BMessage* message) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;

	static constexpr float kFilterHeight = 24;

	MiCLV* listView;

private:
	void ApplyFilter(const char* text);

	BTextControl* filterField = nullptr;
	std::shared_ptr<const NameFilter> fFilter = std::make_shared<NameFilter>();
	// The width a text of these many widest digits needs.
	float DigitsWidth(int32 digits) const;

	// The widths this view gave the columns, to tell them from the user's.
	std::vector<float> fGivenWidths;
	CLVSortOrder fKeptSort;
};
