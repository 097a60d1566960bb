/*
 * Holds a text, breaks it into lines and draws it with its selection or caret, taking edits from
 * callers and from typed keys. Both kinds of edit end in Insert() or Delete(), which change fText
 * and clear fLayoutValid; the next call that needs lines runs Layout(), which refills fLineStarts.
 * Drawing and hit-testing read those same line starts. The selection is the byte range from
 * fSelStart to fSelEnd, and an empty range is the caret.
 */
#include "kit/interface/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/interface/Window.h"

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), fTextRect(textRect)
{
}

BTextView::~BTextView() = default;

void BTextView::SetText(const char* text)
{
	fText = text;
	fSelStart = fSelEnd = 0;
	fLayoutValid = false;
	Invalidate();
}

void BTextView::SetText(const char* text, int32 length)
{
	fText.SetTo(text, length);
	fSelStart = fSelEnd = 0;
	fLayoutValid = false;
	Invalidate();
}

// Replaces the selection: Delete() collapses it to its start, the text goes in there and the caret
// moves behind it. Null leaves the selection alone, while an empty string still deletes it.
void BTextView::Insert(const char* text)
{
	if (text == nullptr)
		return;
	Delete();
	Insert(fSelStart, text, int32(strlen(text)));
	fSelStart = fSelEnd = fSelStart + int32(strlen(text));
}

// Leaves the selection offsets as they are; Insert(const char*) moves the caret itself afterwards.
void BTextView::Insert(int32 offset, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return;
	offset = std::clamp(offset, 0, TextLength());
	std::string s = fText.Std();
	s.insert(size_t(offset), text, strnlen(text, size_t(length)));
	fText = BString(std::move(s));
	fLayoutValid = false;
	Invalidate();
}

void BTextView::Delete(int32 start, int32 finish)
{
	start = std::clamp(start, 0, TextLength());
	// Clamping up from start turns a reversed range such as 5 to 2 into 5 to 5, which deletes
	// nothing.
	finish = std::clamp(finish, start, TextLength());
	if (start == finish)
		return;
	fText.Remove(start, finish - start);
	fSelStart = fSelEnd = start;
	fLayoutValid = false;
	Invalidate();
}

void BTextView::Delete()
{
	Delete(fSelStart, fSelEnd);
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	fLayoutValid = false;
	Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	fLayoutValid = false;
	Invalidate();
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// Collapses a selection to its end, which stays as the caret.
	if (!selectable)
		fSelStart = fSelEnd;
	Invalidate();
}

// Line breaks do not depend on the alignment, so the layout stays valid.
void BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

void BTextView::Select(int32 start, int32 finish)
{
	fSelStart = std::clamp(start, 0, TextLength());
	fSelEnd = std::clamp(finish, fSelStart, TextLength());
	Invalidate();
}

void BTextView::GetSelection(int32* start, int32* finish) const
{
	if (start)
		*start = fSelStart;
	if (finish)
		*finish = fSelEnd;
}

// Does its work only while fLayoutValid is false, so the line getters can call it each time. Empty
// text still has one line, at 0, and a final newline opens another: "a\n" gives 0 and 2.
void BTextView::Layout() const
{
	if (fLayoutValid)
		return;
	fLineStarts.assign(1, 0);
	const std::string& text = fText.Std();
	float limit = fTextRect.Width();
	size_t lineStart = 0;
	size_t i = 0;
	while (i < text.size()) {
		if (text[i] == '\n') {
			lineStart = i + 1;
			fLineStarts.push_back(int32(lineStart));
			i++;
			continue;
		}
		if (!fWordWrap) {
			i++;
			continue;
		}
		// The next word with the blanks before it.
		size_t end = i;
		while (end < text.size() && text[end] == ' ')
			end++;
		while (end < text.size() && text[end] != ' ' && text[end] != '\n')
			end++;
		float width = StringWidth(text.c_str() + lineStart, int32(end - lineStart));
		// At 10 pixels a character and a limit of 50, "aa bb cc" keeps "aa bb" (50) but not " cc"
		// (80), so the next line starts at 6.
		if (width > limit && i > lineStart) {
			// Break before the word; the blanks stay at the end of the line.
			size_t next = i;
			while (next < text.size() && text[next] == ' ')
				next++;
			lineStart = next;
			fLineStarts.push_back(int32(lineStart));
			i = next;
			continue;
		}
		if (width > limit) {
			// A word wider than a line (a path, say) is cut where it fits, after its last
			// "/" there when it has one, so that none of it runs out of sight.
			size_t cut = BreakInWord(text, lineStart, end, limit);
			lineStart = cut;
			fLineStarts.push_back(int32(lineStart));
			i = cut;
			continue;
		}
		i = end;
	}
	fLayoutValid = true;
}

// With room for 7 characters, "/usr/share" fits up to "/usr/sh" and is cut after the slash, at 5.
// The first character is accepted whatever its width, so the result is past start and Layout()
// keeps advancing.
size_t BTextView::BreakInWord(const std::string& text, size_t start, size_t end,
	float limit) const
{
	// The longest start of the word that fits, whole characters only, one at least.
	size_t fits = start;
	for (size_t at = start; at < end;) {
		size_t next = at + 1;
		while (next < end && (static_cast<unsigned char>(text[next]) & 0xc0) == 0x80)
			next++;
		if (fits > start && StringWidth(text.c_str() + start, int32(next - start)) > limit)
			break;
		fits = next;
		at = next;
	}
	size_t slash = text.rfind('/', fits - 1);
	return slash != std::string::npos && slash >= start ? slash + 1 : fits;
}

int32 BTextView::CountLines() const
{
	Layout();
	return int32(fLineStarts.size());
}

int32 BTextView::LineStart(int32 line) const
{
	Layout();
	if (line < 0 || line >= int32(fLineStarts.size()))
		return TextLength();
	return fLineStarts[size_t(line)];
}

int32 BTextView::OffsetAt(BPoint point) const
{
	Layout();
	float height = LineHeight();
	int32 line = height > 0 ? int32(std::floor((point.y - fTextRect.top) / height)) : 0;
	// Points above the text count as on the first line, points below it as on the last.
	line = std::clamp(line, 0, CountLines() - 1);
	int32 start = LineStart(line);
	int32 end = line + 1 < CountLines() ? LineStart(line + 1) : TextLength();
	int32 offset = start;
	while (offset < end && fText[offset] != '\n') {
		float width = StringWidth(fText.String() + start, offset + 1 - start);
		if (fTextRect.left + width > point.x)
			break;
		offset++;
	}
	return offset;
}

void BTextView::Draw(BRect)
{
	Layout();
	font_height fh;
	GetFontHeight(&fh);
	float height = LineHeight();
	BRect bounds = Bounds();
	rgb_color text = HighColor();
	for (int32 line = 0; line < CountLines(); line++) {
		float top = fTextRect.top + line * height;
		if (top > bounds.bottom)
			break;  // the rest does not fit; the view does not grow
		int32 start = LineStart(line);
		int32 end = line + 1 < CountLines() ? LineStart(line + 1) : TextLength();
		int32 visibleEnd = end;
		// Trailing blanks and the newline are left out of the width, so that right and centre
		// alignment go by the visible text.
		while (visibleEnd > start && (fText[visibleEnd - 1] == '\n' || fText[visibleEnd - 1] == ' '))
			visibleEnd--;
		float x = fTextRect.left;
		float width = StringWidth(fText.String() + start, visibleEnd - start);
		if (fAlignment == B_ALIGN_RIGHT)
			x = fTextRect.right - width;
		else if (fAlignment == B_ALIGN_CENTER)
			x = fTextRect.left + std::floor((fTextRect.Width() - width) / 2);
		// The selection is clipped to this line: for a line from 6 to 12, a selection from 4 to 9
		// highlights 6 to 9. It is filled before the string is drawn, or it would cover the text.
		if (fSelectable && fSelStart < fSelEnd && fSelStart < end && fSelEnd > start) {
			int32 from = std::max(fSelStart, start);
			int32 to = std::min(fSelEnd, end);
			float left = x + StringWidth(fText.String() + start, from - start);
			float right = x + StringWidth(fText.String() + start, to - start);
			SetHighColor(ui_color(B_CONTROL_HIGHLIGHT_COLOR));
			FillRect(BRect(left, top, right - 1, top + height - 1));
			SetHighColor(text);
		}
		if (visibleEnd > start)
			DrawString(fText.String() + start, visibleEnd - start, BPoint(x, top + fh.ascent));
		// A caret at a line break belongs to the later line, since it must lie before end; only on
		// the last line may it stand at the end of the text.
		if (fEditable && IsFocus() && fSelStart == fSelEnd && fSelStart >= start
			&& (fSelStart < end || line == CountLines() - 1)) {
			float caret = x + StringWidth(fText.String() + start, fSelStart - start);
			StrokeLine(BPoint(caret, top), BPoint(caret, top + height - 1));
		}
	}
}

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	int32 offset = OffsetAt(where);
	Select(offset, offset);
	MakeFocus(true);
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// Draw() shows the caret only with the focus, so a change of focus needs a redraw.
	Invalidate();
}

// Keys that are not used for editing go to BView::KeyDown(), which moves the focus on Tab and
// hands the rest to the parent.
void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEditable || numBytes <= 0) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint8 key = uint8(bytes[0]);
	switch (key) {
		case B_BACKSPACE:
			if (fSelStart == fSelEnd && fSelStart > 0) {
				int32 from = fSelStart - 1;
				// Steps back over UTF-8 continuation bytes, so that a two-byte character goes as a
				// whole.
				while (from > 0 && (uint8(fText[from]) & 0xc0) == 0x80)
					from--;
				Delete(from, fSelStart);
			} else {
				Delete();
			}
			return;
		case B_DELETE:
			if (fSelStart == fSelEnd && fSelEnd < TextLength()) {
				int32 to = fSelEnd + 1;
				while (to < TextLength() && (uint8(fText[to]) & 0xc0) == 0x80)
					to++;
				Delete(fSelStart, to);
			} else {
				Delete();
			}
			return;
		case B_LEFT_ARROW:
			if (fSelStart > 0)
				Select(fSelStart - 1, fSelStart - 1);
			return;
		case B_RIGHT_ARROW:
			if (fSelEnd < TextLength())
				Select(fSelEnd + 1, fSelEnd + 1);
			return;
		case B_TAB:
		case B_ESCAPE:
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_HOME:
		case B_END:
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		case B_INSERT:
		case B_FUNCTION_KEY:
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			break;
	}
	if (key < 0x20 && key != B_ENTER) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The bytes come with a count, while Insert() reads up to a terminating zero, which the string
	// adds.
	std::string typed(bytes, size_t(numBytes));
	Insert(typed.c_str());
}

void BTextView::FrameResized(float, float)
{
	fLayoutValid = false;
	Invalidate();
}
