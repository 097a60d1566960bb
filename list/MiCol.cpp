/*
 * Builds the contents view, a filter field above a multi-column list, and runs it: entry messages
 * become rows, typed text becomes a row filter, and selection commands go to the list. Column
 * widths start from font measurements kept in fGivenWidths; a column still at its given width may
 * later grow, any other is taken as the user's. BeginListing must come before the rows of a new
 * listing and EndListing after them, because the pair sets aside the sort keys in fKeptSort and
 * puts them back. Filter changes, typed or set by a call, meet in ApplyFilter, which tells the
 * window.
 */
#include "list/MiCol.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "kit/support/QuantityText.h"
#include "dialogs/Pictures.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "list/BloqueTexto.h"
#include "list/MiCLV.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

BBitmap* Folder_MICN = nullptr;
BBitmap* Genfile_MICN = nullptr;
BBitmap* Locked_MICN = nullptr;
BBitmap* LockedAes_MICN = nullptr;
BBitmap* NameClash_MICN = nullptr;

namespace {

const rgb_color kViewColor = {216, 216, 216, 255};

// The pictures are drawn on the first call and the same pointers serve from then on, which lets
// MiItem recognise a marked row by comparing its icon with NameClash_MICN.
void make_icons()
{
	static std::once_flag made;
	std::call_once(made, [] {
		Folder_MICN = MakePicture(Folder_MData, kFolder_MDataWidth, kFolder_MDataHeight);
		Genfile_MICN = MakePicture(Genfile_MData, kGenfile_MDataWidth, kGenfile_MDataHeight);
		Locked_MICN = MakePicture(Locked_MData, kLocked_MDataWidth, kLocked_MDataHeight);
		LockedAes_MICN = MakePicture(LockedAes_MData, kLockedAes_MDataWidth,
			kLockedAes_MDataHeight);
		NameClash_MICN = MakePicture(NameClash_MData, kNameClash_MDataWidth,
			kNameClash_MDataHeight);
	});
}

struct ColumnLook {
	const char* label;
	float width;
	float minWidth;
	uint32 flags;
};

const uint32 kFixedAtStart = CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING
	| CLV_MERGE_WITH_RIGHT;
// One row per MiItem::Column, in that enum's order: the constructor adds the columns in this order
// and DefaultWidth looks them up by the same index, so a new column needs its place in both, and
// in kFixedForms too.
const ColumnLook kColumns[MiItem::kColumnCount] = {
	{nullptr, 20, 20, CLV_EXPANDER | kFixedAtStart},
	{nullptr, 20, 20, kFixedAtStart},
	{"Name", 108, 50, CLV_SORT_KEYABLE},
	{"Size", 60, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	{"Length", 60, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	{"Ratio", 40, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	{"Date", 50, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	{"Time", 40, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	{"Method", 50, 20, CLV_SORT_KEYABLE | CLV_LOCK_WITH_RIGHT | CLV_HIDEABLE},
	{"CRC-32", 55, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
};

// What a column's fixed-form texts look like in unzip's listing; W stands for the widest
// digit of the font, H for the widest hexadecimal one.
const std::vector<std::string> kFixedForms[MiItem::kColumnCount] = {
	{}, {}, {},
	{"WWWWWWWW"},
	{"WWWWWWWW"},
	{"-WWW%"},
	{"WWWW-WW-WW", "WW-WW-WWWW"},
	{"WW:WW"},
	// Every method unzip 6.0 names (see archive/UnzipMethods.h).
	{"Stored", "Shrunk", "Reduce1", "Reduce2", "Reduce3", "Reduce4", "Implode", "Token",
		"Defl:N", "Defl:X", "Defl:F", "Defl:S", "Def64N", "ImplDCL", "BZip2", "LZMA", "Terse",
		"IBMLZ77", "WavPack", "PPMd", "Unk:WWW", "UnkHHHH"},
	{"HHHHHHHH"},
};

// Gives one character as a string. The characters must be single bytes and at least one must be
// given; on a tie the earlier one stays, since only a strictly wider one replaces it.
std::string widest_of(const BView* view, const char* characters)
{
	std::string widest(1, characters[0]);
	for (const char* c = characters; *c != '\0'; c++) {
		if (view->StringWidth(c, 1) > view->StringWidth(widest.c_str()))
			widest = std::string(1, *c);
	}
	return widest;
}

}

MiCol::MiCol(BRect frame)
	:
	BView(frame, nullptr, B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
{
	SetViewColor(kViewColor);
	make_icons();
	BRect listFrame = frame;
	listFrame.right -= 18;
	listFrame.bottom -= 74;
	// The filter field takes the top of the list's place.
	BRect fieldFrame(listFrame.left, listFrame.top, listFrame.right,
		listFrame.top + kFilterHeight - 1);
	filterField = new BTextControl(fieldFrame.InsetByCopy(2, 2), "filter", "Filter:", "",
		nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	filterField->SetDivider(filterField->StringWidth("Filter:") + 8);
	filterField->SetModificationMessage(new BMessage(kMsgFilterEdited));
	AddChild(filterField);
	listFrame.top += kFilterHeight;
	CLVContainerView* container = nullptr;
	listView = new MiCLV(listFrame, &container);
	for (const ColumnLook& column : kColumns)
		listView->AddColumn(new CLVColumn(column.label, column.width, column.flags, column.minWidth));
	// Numbers, dates and times sort by what they say, not by their texts.
	listView->SetSortFunction(&CLVEasyItem::CompareItems);
	listView->SetSortKeyFunction(&MiItem::SortKey);
	listView->SetInvocationMessage(new BMessage(kMsgExtractSelection));
	// This runs after every column has been added, since DefaultWidth asks the header for each
	// label's width. It leaves fGivenWidths with one entry per column, which the later indexing
	// relies on.
	for (int32 column = 0; column < MiItem::kColumnCount; column++) {
		fGivenWidths.push_back(DefaultWidth(column));
		listView->ColumnAt(column)->SetWidth(fGivenWidths.back());
	}
	listView->SetStretchColumn(MiItem::kNameColumn);
	AddChild(container);
	Show();
}

float MiCol::DefaultWidth(int32 column) const
{
	if (column < 0 || column >= MiItem::kColumnCount)
		return 0;
	// The two columns at the start cannot be resized and keep their 20 pixels, with no label or
	// text measured.
	float width = kColumns[column].width;
	if (kColumns[column].flags & CLV_NOT_RESIZABLE)
		return width;
	width = std::max(width, listView->HeaderView()->LabelWidth(column));
	std::string digit = widest_of(listView, "0123456789");
	std::string hex = widest_of(listView, "0123456789abcdef");
	// Each form is copied, so the table stays as it is while the placeholders are replaced. If 8
	// is the widest digit, "WW:WW" is measured as "88:88"; the inset is then added for both sides.
	for (std::string form : kFixedForms[column]) {
		for (char& c : form) {
			if (c == 'W')
				c = digit[0];
			else if (c == 'H')
				c = hex[0];
		}
		width = std::max(width, std::ceil(listView->StringWidth(form.c_str()))
			+ 2 * CLVEasyItem::kTextInset);
	}
	return width;
}

// A count below 1 is measured as one digit.
float MiCol::DigitsWidth(int32 digits) const
{
	std::string text(size_t(std::max(digits, 1)), widest_of(listView, "0123456789")[0]);
	return std::ceil(listView->StringWidth(text.c_str())) + 2 * CLVEasyItem::kTextInset;
}

void MiCol::SetColumnWidths(const std::vector<float>& widths)
{
	// The shorter of the two lists sets the end, so widths stored for fewer or more columns than
	// there are now do no harm. An entry of 0 or less, or a column that cannot be resized, keeps
	// what it has.
	for (size_t column = 0; column < widths.size() && column < fGivenWidths.size(); column++) {
		if (widths[column] <= 0 || !listView->Layout().CanResize(int32(column)))
			continue;
		listView->ResizeColumn(int32(column), widths[column]);
		// Stored widths are the user's.
		fGivenWidths[column] = -1;
	}
}

std::vector<float> MiCol::ColumnWidths() const
{
	std::vector<float> widths;
	for (int32 column = 0; column < listView->CountColumns(); column++)
		widths.push_back(listView->ColumnAt(column)->Width());
	return widths;
}

// While a listing runs the list's own order is empty unless the user picks a key, so the kept one
// answers.
const CLVSortOrder& MiCol::UserSortOrder() const
{
	return listView->SortOrder().IsEmpty() ? fKeptSort : listView->SortOrder();
}

// A second call before EndListing finds the list's order already empty and so leaves the keys kept
// by the first call in place.
void MiCol::BeginListing()
{
	if (!listView->SortOrder().IsEmpty())
		fKeptSort = listView->SortOrder();
	listView->SetSortOrder(CLVSortOrder());
}

void MiCol::EndListing(int64 largest, int64 largestPacked)
{
	// A key the user chose meanwhile wins over the one kept.
	if (listView->SortOrder().IsEmpty() && !fKeptSort.IsEmpty())
		listView->SetSortOrder(fKeptSort);
	// Cleared even when the user's newer key won, so that an old order cannot come back after a
	// later listing.
	fKeptSort.Clear();
	if (!listView->SortOrder().IsEmpty())
		listView->SortItems();
	const std::pair<int32, int64> sizes[] = {{MiItem::kLengthColumn, largest},
		{MiItem::kSizeColumn, largestPacked}};
	for (auto [column, value] : sizes) {
		// The number is turned into text to count its digits: 1234567890 needs room for ten. A
		// negative value is measured as 0, one digit.
		float needed = DigitsWidth(int32(std::to_string(std::max<int64>(value, 0)).size()));
		CLVColumn* shown = listView->ColumnAt(column);
		// A column grows only while its width is exactly the one given here; a user's drag breaks
		// the equality, and so does the -1 that SetColumnWidths stores. Columns never shrink here.
		if (shown->Width() == fGivenWidths[size_t(column)] && needed > shown->Width()) {
			listView->ResizeColumn(column, needed);
			// The width is read back from the column, not copied from the request, so the
			// comparison at the next listing is with what the column really has.
			fGivenWidths[size_t(column)] = shown->Width();
		}
	}
}

MiCol::~MiCol() = default;

// The icon is chosen by rising importance, each later test overriding the one before: an encrypted
// entry whose name clashes shows the clash, not the lock. Nothing is added when either pointer is
// null. A row the list refuses is still owned here and is deleted.
void MiCol::AddCLVItems(ColumnListView* list, BMessage* entry)
{
	if (list == nullptr || entry == nullptr)
		return;
	BloqueTexto texts;
	texts.ReadFrom(*entry);
	const BBitmap* icon = texts.IsFolder() ? Folder_MICN : Genfile_MICN;
	// A lock says more than the kind of file; folders are never encrypted.
	int32 lock = entry->GetInt32(kLockedField, 0);
	if (lock == kLockTraditional)
		icon = Locked_MICN;
	else if (lock == kLockAes)
		icon = LockedAes_MICN;
	// What a row cannot do says still more.
	if (texts.nameClash)
		icon = NameClash_MICN;
	auto* row = new MiItem(0, false, false, icon, &texts);
	if (!list->AddItem(row))
		delete row;
}

int32 MiCol::DameNumItemsSeleccionados()
{
	return listView->CountSelected();
}

bool MiCol::HayAlgoSeleccionado()
{
	return listView->CurrentSelection(0) >= 0;
}

void MiCol::SelecTodo()
{
	// On an empty list the last index would be -1, so nothing is selected.
	int32 count = listView->CountItems();
	if (count > 0)
		listView->Select(0, count - 1, false);
}

void MiCol::DeselecTodo()
{
	listView->DeselectAll();
}

// Each row is tested just before it is changed, so one pass is enough. The true passed to Select
// adds the row to the selection instead of replacing it, which would lose the rows selected
// earlier in the loop.
void MiCol::InvertSeleccion()
{
	int32 count = listView->CountItems();
	for (int32 i = 0; i < count; i++) {
		if (listView->IsItemSelected(i))
			listView->Deselect(i);
		else
			listView->Select(i, true);
	}
}

void MiCol::AttachedToWindow()
{
	BView::AttachedToWindow();
	// The target is set here and not in the constructor, because a handler can be reached by
	// messages only once it belongs to a window's looper.
	filterField->SetTarget(this);
}

void MiCol::MessageReceived(BMessage* message)
{
	if (message->what == kMsgFilterEdited) {
		ApplyFilter(filterField->Text());
		return;
	}
	BView::MessageReceived(message);
}

void MiCol::KeyDown(const char* bytes, int32 numBytes)
{
	// Escape is used up only while a filter is on; otherwise it goes on to BView like any other
	// key.
	if (numBytes == 1 && bytes[0] == B_ESCAPE && IsFiltered()) {
		SetFilterText("");
		return;
	}
	if (numBytes == 1 && bytes[0] == B_DOWN_ARROW && filterField->TextView()->IsFocus()) {
		listView->MakeFocus(true);
		// A selection made earlier is kept; only without one is the first row on show selected.
		if (listView->CurrentSelection(0) < 0)
			listView->Select(listView->VisibleAt(0));
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

// Filters at once instead of waiting for the field's modification message. Should that message
// follow with the same text, ApplyFilter returns early.
void MiCol::SetFilterText(const char* text)
{
	filterField->SetText(text);
	ApplyFilter(text);
}

const char* MiCol::FilterText() const
{
	return filterField->Text();
}

void MiCol::FocusFilter()
{
	filterField->MakeFocus(true);
	filterField->TextView()->SelectAll();
}

bool MiCol::IsFiltered() const
{
	return !fFilter->IsEmpty();
}

int32 MiCol::CountShown() const
{
	return listView->CountVisible();
}

int32 MiCol::CountRows() const
{
	return listView->CountItems();
}

void MiCol::ApplyFilter(const char* text)
{
	auto next = std::make_shared<const NameFilter>(text != nullptr ? text : "");
	if (next->Text() == fFilter->Text())
		return;
	// The list is told how the new filter relates to the last one: going from "ab" to "abc" is
	// narrower, from "abc" to "ab" wider, and from "abc" to "xyz" new. This must be worked out
	// before fFilter is replaced.
	CLVFilterChange change = next->IsNarrowerThan(*fFilter) ? CLV_FILTER_NARROWER
		: next->IsWiderThan(*fFilter) ? CLV_FILTER_WIDER : CLV_FILTER_NEW;
	fFilter = next;
	// Text made only of stars, such as "*", also counts as empty, and the list then goes without a
	// filter.
	if (next->IsEmpty()) {
		listView->SetFilter(nullptr);
	} else {
		// Every row of this list is an MiItem; the shown name is what the user reads.
		listView->SetFilter([next](const CLVListItem* row) {
			// The lambda holds its own share of the filter, so the filter outlives its replacement
			// in fFilter for as long as the list keeps the function.
			return next->Matches(static_cast<const MiItem*>(row)->GetColumnContentView(
				MiItem::kNameColumn));
		}, change);
	}
	// A filter may be set before the view is in a window; there is then nobody to tell.
	if (Window() != nullptr)
		Window()->PostMessage(kMsgFilterChanged);
}

// The total decides the plural: "1 of 1 entry shown", but "1 of 2 entries shown".
std::string MiCol::ShownText(int32 shown, int32 total)
{
	return kit::count_text(shown) + " of " + kit::count_text(total)
		+ (total == 1 ? " entry shown" : " entries shown");
}
