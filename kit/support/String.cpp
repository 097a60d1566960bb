/*
 * Wraps a std::string behind int32 offsets and counts that are checked or clamped before they
 * reach it. Null text leaves the string alone in Append, Prepend and Insert, reads as empty in
 * SetTo and Compare, and is not found by the searches, which answer -1. Editing methods work in
 * place and return the string for chaining. Offsets count bytes, not characters, and case
 * conversion touches only ASCII letters, so other UTF-8 sequences pass through it unchanged.
 */
#include "kit/support/String.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

int32 Clamp(int32 value, int32 low, int32 high)
{
	return std::max(low, std::min(value, high));
}

int ByteCompare(std::string_view a, std::string_view b)
{
	// std::string_view::compare uses char_traits<char>, which compares as unsigned bytes.
	int result = a.compare(b);
	// compare promises only a sign; this makes it exactly -1, 0 or 1.
	return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}

BString::BString(const char* text, int32 maxLength)
{
	SetTo(text, maxLength);
}

// Gives 0 outside the string, which cannot be told from a zero byte inside it.
char BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return 0;
	return fText[size_t(index)];
}

BString& BString::SetTo(const char* text)
{
	fText = text ? text : "";
	return *this;
}

BString& BString::SetTo(const char* text, int32 maxLength)
{
	if (text == nullptr || maxLength <= 0) {
		fText.clear();
		return *this;
	}
	// strnlen looks at no more than maxLength bytes, so text of at least that length needs no
	// terminator.
	fText.assign(text, strnlen(text, size_t(maxLength)));
	return *this;
}

BString& BString::Adopt(BString& other)
{
	fText = std::move(other.fText);
	// A moved-from std::string may hold anything, so it is emptied explicitly.
	other.fText.clear();
	return *this;
}

BString& BString::Append(const char* text)
{
	if (text)
		fText.append(text);
	return *this;
}

BString& BString::Append(const char* text, int32 length)
{
	if (text && length > 0)
		fText.append(text, strnlen(text, size_t(length)));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		fText.append(size_t(count), c);
	return *this;
}

BString& BString::Prepend(const char* text)
{
	if (text)
		fText.insert(0, text);
	return *this;
}

BString& BString::Prepend(char c, int32 count)
{
	if (count > 0)
		fText.insert(size_t(0), size_t(count), c);
	return *this;
}

BString& BString::Insert(const char* text, int32 position)
{
	// Positions are clamped: -3 inserts at the start, 99 in a string of 5 at the end.
	if (text)
		fText.insert(size_t(Clamp(position, 0, Length())), text);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0)
		fText.insert(size_t(Clamp(position, 0, Length())), size_t(count), c);
	return *this;
}

BString& BString::operator<<(int32 value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(uint32 value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(int64 value) { fText += std::to_string(value); return *this; }
BString& BString::operator<<(uint64 value) { fText += std::to_string(value); return *this; }

BString& BString::operator<<(float value)
{
	// Room enough for the largest float, which has 39 digits before the point.
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%.2f", double(value));
	fText += buffer;
	return *this;
}

BString& BString::Truncate(int32 newLength)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fText.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	// erase stops at the end by itself, so only from needs an upper check: from 3, length 99 in
	// abcde leaves abc.
	if (from >= 0 && from < Length() && length > 0)
		fText.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::RemoveFirst(const char* text)
{
	int32 at = FindFirst(text);
	// Null text gives -1, so strlen never sees it; empty text is found but removes nothing.
	if (at >= 0)
		Remove(at, int32(strlen(text)));
	return *this;
}

BString& BString::RemoveLast(const char* text)
{
	int32 at = FindLast(text);
	if (at >= 0)
		Remove(at, int32(strlen(text)));
	return *this;
}

BString& BString::RemoveAll(const char* text)
{
	// Text that forms where the remains join is not looked at again: removing ab from aabb leaves
	// ab.
	return ReplaceAll(text, "");
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	// Both calls check the range alike, so a bad one empties into and leaves this string
	// unchanged. into must be another object, or the copy itself would be cut.
	CopyInto(into, from, length);
	return Remove(from, length);
}

void BString::CopyInto(BString& into, int32 from, int32 length) const
{
	if (from < 0 || from >= Length() || length <= 0) {
		into.fText.clear();
		return;
	}
	into.fText = fText.substr(size_t(from), size_t(length));
}

// Writes no terminator, and nothing at all for a bad range; the caller provides room for up to
// length bytes.
BString& BString::CopyInto(char* into, int32 from, int32 length) const
{
	if (into && from >= 0 && from < Length() && length > 0)
		memcpy(into, fText.data() + from, size_t(std::min(length, Length() - from)));
	return const_cast<BString&>(*this);
}

int32 BString::FindFirst(const char* text, int32 fromOffset) const
{
	if (text == nullptr || fromOffset < 0)
		return -1;
	size_t at = fText.find(text, size_t(fromOffset));
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return -1;
	size_t at = fText.find(c, size_t(fromOffset));
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::FindLast(const char* text) const
{
	if (text == nullptr)
		return -1;
	size_t at = fText.rfind(text);
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::FindLast(const char* text, int32 beforeOffset) const
{
	if (text == nullptr || beforeOffset <= 0)
		return -1;
	size_t length = strlen(text);
	// A match must end at or before beforeOffset, so it starts no later than beforeOffset minus
	// its length: in abab, ab before 3 may start at 1 at most and is found at 0. This test keeps
	// the unsigned subtraction from wrapping.
	if (size_t(beforeOffset) < length)
		return -1;
	size_t at = fText.rfind(text, size_t(beforeOffset) - length);
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::FindLast(char c) const
{
	size_t at = fText.rfind(c);
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	if (beforeOffset <= 0)
		return -1;
	// The byte at beforeOffset is left out: in a/b/c, the slash before 3 is the one at 1.
	size_t at = fText.rfind(c, size_t(beforeOffset - 1));
	return at == std::string::npos ? -1 : int32(at);
}

int32 BString::IFindFirst(const char* text, int32 fromOffset) const
{
	if (text == nullptr || fromOffset < 0)
		return -1;
	// Lowering changes no byte's position, so an offset found in the copy holds for this string
	// too.
	BString lower(*this), needle(text);
	lower.ToLower();
	needle.ToLower();
	return lower.FindFirst(needle.String(), fromOffset);
}

bool BString::StartsWith(const char* text) const
{
	return text && std::string_view(fText).starts_with(text);
}

bool BString::EndsWith(const char* text) const
{
	return text && std::string_view(fText).ends_with(text);
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	size_t at = fText.find(replaceThis);
	if (at != std::string::npos)
		fText[at] = withThis;
	return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	size_t at = fText.rfind(replaceThis);
	if (at != std::string::npos)
		fText[at] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	for (size_t i = size_t(std::max(fromOffset, int32(0))); i < fText.size(); i++) {
		if (fText[i] == replaceThis)
			fText[i] = withThis;
	}
	return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	size_t at = fText.find(replaceThis);
	if (at != std::string::npos)
		fText.replace(at, strlen(replaceThis), withThis);
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	// Empty search text would match at every step and the loop would never end.
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	size_t oldLength = strlen(replaceThis), newLength = strlen(withThis);
	size_t at = size_t(std::max(fromOffset, int32(0)));
	while ((at = fText.find(replaceThis, at)) != std::string::npos) {
		fText.replace(at, oldLength, withThis);
		// Steps over the inserted text so that it is not searched: replacing a by aa in aba gives
		// aabaa.
		at += newLength;
	}
	return *this;
}

BString& BString::CharacterEscape(const char* setOfCharsToEscape, char escapeWith)
{
	if (setOfCharsToEscape == nullptr)
		return *this;
	std::string escaped;
	escaped.reserve(fText.size() + 8);
	for (char c : fText) {
		// strchr also finds the set's own terminator, so without the first test a zero byte would
		// be escaped every time.
		if (c != '\0' && strchr(setOfCharsToEscape, c) != nullptr)
			escaped += escapeWith;
		escaped += c;
	}
	fText = std::move(escaped);
	return *this;
}

BString& BString::ToLower()
{
	for (char& c : fText) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fText) {
		if (c >= 'a' && c <= 'z')
			c = char(c - 'a' + 'A');
	}
	return *this;
}

int BString::Compare(const BString& other) const { return ByteCompare(fText, other.fText); }
int BString::Compare(const char* other) const { return ByteCompare(fText, other ? other : ""); }

int BString::Compare(const BString& other, int32 length) const
{
	if (length <= 0)
		return 0;
	// substr takes what there is: abc and abcd are equal over 3 bytes, and abc is less over 4.
	return ByteCompare(std::string_view(fText).substr(0, size_t(length)),
		std::string_view(other.fText).substr(0, size_t(length)));
}

int BString::ICompare(const BString& other) const { return ICompare(other.String()); }

int BString::ICompare(const char* other) const
{
	// Letters are compared as lower case, which also decides their place among other signs: an
	// underscore sorts before A here, but after it in Compare.
	BString a(*this), b(other);
	return a.ToLower().Compare(b.ToLower());
}
