#include "kit/columnlist/CLVEasyItem.h"

CLVEasyItem::CLVEasyItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
	:
	CLVListItem(outlineLevel, superItem, expanded, minHeight)
{
}

void CLVEasyItem::SetColumnContent(int32 column, const char* text, bool truncate)
{
	if (text == nullptr)
		fCells.Clear(column);
	else
		fCells.SetText(column, text, truncate);
}

void CLVEasyItem::SetColumnContent(int32 column, std::string_view text, bool truncate)
{
	fCells.SetText(column, text, truncate);
}

void CLVEasyItem::SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset)
{
	fCells.SetBitmap(column, bitmap, horizontalOffset);
}

int CLVEasyItem::CompareTexts(const char* text1, const char* text2)
{
	const unsigned char* a = reinterpret_cast<const unsigned char*>(text1);
	const unsigned char* b = reinterpret_cast<const unsigned char*>(text2);
	for (;; a++, b++) {
		unsigned ca = *a >= 'a' && *a <= 'z' ? *a - ('a' - 'A') : *a;
		unsigned cb = *b >= 'a' && *b <= 'z' ? *b - ('a' - 'A') : *b;
		if (ca != cb)
			return ca < cb ? -1 : 1;
		if (ca == 0)
			return 0;
	}
}

int CLVEasyItem::CompareItems(const CLVListItem* item1, const CLVListItem* item2,
	int32 keyColumn)
{
	auto easy1 = dynamic_cast<const CLVEasyItem*>(item1);
	auto easy2 = dynamic_cast<const CLVEasyItem*>(item2);
	if (easy1 == nullptr || easy2 == nullptr)
		return 0;
	const char* text1 = easy1->GetColumnContentText(keyColumn);
	const char* text2 = easy2->GetColumnContentText(keyColumn);
	// A cell without text sorts as an empty text, so that the order stays consistent
	// when a column mixes texts and bitmaps.
	return CompareTexts(text1 ? text1 : "", text2 ? text2 : "");
}
