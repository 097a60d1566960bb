/*
 * Stores the window's frame, the list's columns and its sort keys in a settings message, and puts
 * them back later. Keep writes one width and one shown flag for each column in index order, and
 * Restore relies on that order to match items to columns. Restore checks what it reads: a frame,
 * column field or sort order that does not fit is passed over, and the rest is still applied.
 */
#include "app/WindowLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/app/Message.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Screen.h"
#include "kit/interface/Window.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "prefs/PrefDefaults.h"

namespace window_layout {

namespace {

// Wider than any column a screen shows; a larger width is no width the user gave.
constexpr float kMaxColumnWidth = 10000;

// Every item of the field, while they are of the type asked for.
template <class Value>
std::vector<Value> items(const BMessage& settings, const char* name,
	status_t (BMessage::*find)(const char*, int32, Value*) const)
{
	std::vector<Value> values;
	Value value;
	// The first index without a value ends the loop, so a missing field gives an empty list.
	for (int32 i = 0; (settings.*find)(name, i, &value) == B_OK; i++)
		values.push_back(value);
	return values;
}

void RestoreFrame(const BMessage& settings, BWindow* window)
{
	BRect frame;
	if (settings.FindRect(kPrefWindowFrame, &frame) != B_OK || !std::isfinite(frame.left)
		|| !std::isfinite(frame.top) || !std::isfinite(frame.right)
		|| !std::isfinite(frame.bottom) || !frame.IsValid())
		return;
	float minWidth, maxWidth, minHeight, maxHeight;
	window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	// The size is brought within the window's limits before the position is settled, since
	// FitOnScreen works from the final width and height.
	frame.right = frame.left + std::clamp(frame.Width(), minWidth, maxWidth);
	frame.bottom = frame.top + std::clamp(frame.Height(), minHeight, maxHeight);
	frame = FitOnScreen(frame, BScreen(window).Frame());
	window->MoveTo(frame.LeftTop());
	window->ResizeTo(frame.Width(), frame.Height());
}

void RestoreColumns(const BMessage& settings, MiCol* contents)
{
	ColumnListView* list = contents->listView;
	int32 count = list->CountColumns();
	std::vector<float> widths = items<float>(settings, kPrefColumnWidths, &BMessage::FindFloat);
	// Items are matched to columns by position, so a count other than the table's leaves the
	// widths alone. The shown flags and the order are tested separately.
	if (int32(widths.size()) == count) {
		// A width kept wrong is not taken (0 leaves the column as it is).
		for (size_t i = 0; i < widths.size(); i++)
			if (!std::isfinite(widths[i]) || widths[i] < list->ColumnAt(int32(i))->MinWidth()
				|| widths[i] > kMaxColumnWidth)
				widths[i] = 0;
		contents->SetColumnWidths(widths);
	}
	std::vector<bool> shown = items<bool>(settings, kPrefColumnShown, &BMessage::FindBool);
	if (int32(shown.size()) == count) {
		// Only what the header's menu may hide is hidden.
		for (int32 i = 0; i < count; i++) {
			CLVColumn* column = list->ColumnAt(i);
			column->SetShown(shown[size_t(i)] || !(column->Flags() & CLV_HIDEABLE));
		}
	}
	std::vector<int32> order = items<int32>(settings, kPrefColumnOrder, &BMessage::FindInt32);
	// The layout refuses what is no order of these columns or breaks their locks.
	if (int32(order.size()) == count)
		list->SetDisplayOrder(order.data());
}

void RestoreSort(const BMessage& settings, ColumnListView* list)
{
	std::vector<int32> columns = items<int32>(settings, kPrefSortColumns, &BMessage::FindInt32);
	std::vector<bool> descending = items<bool>(settings, kPrefSortDescending,
		&BMessage::FindBool);
	// All keys are checked before the first is set: an unknown, unsortable or repeated column
	// returns with the list's sort as it was.
	std::vector<int32> keys;
	for (size_t i = 0; i < columns.size(); i++) {
		CLVColumn* column = list->ColumnAt(columns[i]);
		if (column == nullptr || !(column->Flags() & CLV_SORT_KEYABLE)
			|| std::find(keys.begin(), keys.end(), columns[i]) != keys.end())
			return;
		keys.push_back(columns[i]);
	}
	for (size_t i = 0; i < keys.size(); i++) {
		// A key with no direction kept for it sorts ascending.
		CLVSortMode mode = i < descending.size() && descending[i] ? CLV_SORT_DESCENDING
			: CLV_SORT_ASCENDING;
		// The first key starts the sort order and later ones are added behind it; the mode is set
		// once the column is a key.
		if (i == 0)
			list->SetSortKey(keys[i]);
		else
			list->AddSortKey(keys[i]);
		list->SetSortMode(keys[i], mode);
	}
}

}

BRect FitOnScreen(BRect frame, BRect screen)
{
	// The size is cut first, so that the limits given to std::clamp below are in order. On a
	// screen from 0 to 1000, a frame at 900 that is 300 wide moves to 700 and ends at 1000.
	float width = std::min(frame.Width(), screen.Width());
	float height = std::min(frame.Height(), screen.Height());
	float left = std::clamp(frame.left, screen.left, screen.right - width);
	float top = std::clamp(frame.top, screen.top, screen.bottom - height);
	return BRect(left, top, left + width, top + height);
}

void Keep(BMessage* settings, const BWindow* window, const MiCol* contents)
{
	const ColumnListView* list = contents->listView;
	// Each field is removed before it is filled, since adding to a field already there appends,
	// and a second save would double its items.
	settings->RemoveName(kPrefWindowFrame);
	settings->AddRect(kPrefWindowFrame, window->Frame());
	settings->RemoveName(kPrefColumnWidths);
	settings->RemoveName(kPrefColumnShown);
	settings->RemoveName(kPrefColumnOrder);
	for (int32 i = 0; i < list->CountColumns(); i++) {
		settings->AddFloat(kPrefColumnWidths, list->GivenWidth(i));
		settings->AddBool(kPrefColumnShown, list->ColumnAt(i)->IsShown());
	}
	for (int32 index : list->Layout().DisplayOrder())
		settings->AddInt32(kPrefColumnOrder, index);
	settings->RemoveName(kPrefSortColumns);
	settings->RemoveName(kPrefSortDescending);
	for (const CLVSortOrder::Key& key : contents->UserSortOrder().Keys()) {
		settings->AddInt32(kPrefSortColumns, key.column);
		settings->AddBool(kPrefSortDescending, key.mode == CLV_SORT_DESCENDING);
	}
}

void Restore(const BMessage& settings, BWindow* window, MiCol* contents)
{
	RestoreFrame(settings, window);
	RestoreColumns(settings, contents);
	RestoreSort(settings, contents->listView);
}

}
