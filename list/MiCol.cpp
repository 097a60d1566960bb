#include "list/MiCol.h"

#include <mutex>

#include "kit/support/QuantityText.h"
#include "dialogs/Pictures.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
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

namespace {

const rgb_color kViewColor = {216, 216, 216, 255};

void make_icons()
{
	static std::once_flag made;
	std::call_once(made, [] {
		Folder_MICN = MakePicture(Folder_MData, kFolder_MDataWidth, kFolder_MDataHeight);
		Genfile_MICN = MakePicture(Genfile_MData, kGenfile_MDataWidth, kGenfile_MDataHeight);
		Locked_MICN = MakePicture(Locked_MData, kLocked_MDataWidth, kLocked_MDataHeight);
		LockedAes_MICN = MakePicture(LockedAes_MData, kLockedAes_MDataWidth,
			kLockedAes_MDataHeight);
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
const ColumnLook kColumns[MiItem::kColumnCount] = {
	{nullptr, 20, 20, CLV_EXPANDER | kFixedAtStart},
	{nullptr, 20, 20, kFixedAtStart},
	{"Name", 108, 50, CLV_SORT_KEYABLE},
	{"Size", 60, 20, CLV_SORT_KEYABLE},
	{"Length", 60, 20, CLV_SORT_KEYABLE},
	{"Ratio", 40, 20, CLV_SORT_KEYABLE},
	{"Date", 50, 20, CLV_SORT_KEYABLE},
	{"Time", 40, 20, CLV_SORT_KEYABLE},
	{"Method", 50, 20, CLV_SORT_KEYABLE | CLV_LOCK_WITH_RIGHT},
	{"CRC-32", 55, 20, CLV_SORT_KEYABLE},
};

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
	AddChild(container);
	Show();
}

MiCol::~MiCol() = default;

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
	int32 count = listView->CountItems();
	if (count > 0)
		listView->Select(0, count - 1, false);
}

void MiCol::DeselecTodo()
{
	listView->DeselectAll();
}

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
	if (numBytes == 1 && bytes[0] == B_ESCAPE && IsFiltered()) {
		SetFilterText("");
		return;
	}
	if (numBytes == 1 && bytes[0] == B_DOWN_ARROW && filterField->TextView()->IsFocus()) {
		listView->MakeFocus(true);
		if (listView->CurrentSelection(0) < 0)
			listView->Select(listView->VisibleAt(0));
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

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
	CLVFilterChange change = next->IsNarrowerThan(*fFilter) ? CLV_FILTER_NARROWER
		: next->IsWiderThan(*fFilter) ? CLV_FILTER_WIDER : CLV_FILTER_NEW;
	fFilter = next;
	if (next->IsEmpty()) {
		listView->SetFilter(nullptr);
	} else {
		// Every row of this list is an MiItem; the shown name is what the user reads.
		listView->SetFilter([next](const CLVListItem* row) {
			return next->Matches(static_cast<const MiItem*>(row)->GetColumnContentView(
				MiItem::kNameColumn));
		}, change);
	}
	if (Window() != nullptr)
		Window()->PostMessage(kMsgFilterChanged);
}

std::string MiCol::ShownText(int32 shown, int32 total)
{
	return kit::count_text(shown) + " of " + kit::count_text(total)
		+ (total == 1 ? " entry shown" : " entries shown");
}
