/*
 * Wraps one std::string, fText, behind int32 positions and edits that return a BString reference,
 * so that calls can be chained. The operators +=, << and + do no work of their own for text: they
 * forward to Append, and text given as a BString is passed on as its C string. Equality compares
 * fText directly, while < and > go through Compare.
 */
#pragma once
// A byte string. Positions and lengths count bytes; texts may hold any bytes but NUL.

#include <string>
#include <string_view>

#include "kit/support/SupportDefs.h"

class BString {
public:
	BString() = default;
	// A null pointer gives an empty string; handing null to std::string itself would be undefined.
	BString(const char* text) : fText(text ? text : "") {}
	BString(const char* text, int32 maxLength);
	BString(std::string text) : fText(std::move(text)) {}
	// The view need not end in NUL: its length decides how many bytes are copied.
	BString(std::string_view text) : fText(text) {}

	// The pointer belongs to fText, so any later edit or the end of this object can invalidate it.
	const char* String() const { return fText.c_str(); }
	int32 Length() const { return int32(fText.size()); }
	bool IsEmpty() const { return fText.empty(); }
	const std::string& Std() const { return fText; }
	// Borrows fText without copying; a view taken from a temporary BString dangles once that
	// statement ends.
	operator std::string_view() const { return fText; }
	char ByteAt(int32 index) const;
	// Does no range check. Index Length() still reads a NUL, but a negative index becomes a huge
	// size_t and reads out of bounds.
	char operator[](int32 index) const { return fText[size_t(index)]; }

	BString& SetTo(const char* text);
	BString& SetTo(const char* text, int32 maxLength);
	BString& Adopt(BString& other);
	BString& operator=(const char* text) { return SetTo(text); }

	BString& Append(const char* text);
	// Goes by way of the C string, so it relies on the text holding no NUL.
	BString& Append(const BString& text) { return Append(text.String()); }
	BString& Append(const char* text, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* text);
	BString& Prepend(const BString& text) { return Prepend(text.String()); }
	BString& Prepend(char c, int32 count);
	BString& Insert(const char* text, int32 position);
	BString& Insert(char c, int32 count, int32 position);
	BString& operator+=(const char* text) { return Append(text); }
	BString& operator+=(const BString& text) { return Append(text); }
	BString& operator+=(char c) { return Append(c, 1); }
	BString& operator<<(const char* text) { return Append(text); }
	BString& operator<<(const BString& text) { return Append(text); }
	// Adds the byte itself: << 'A' appends one letter, while an int32 of 65 selects the number
	// overload.
	BString& operator<<(char c) { return Append(c, 1); }
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);
	BString& operator<<(uint64 value);
	BString& operator<<(float value);

	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const char* text);
	BString& RemoveLast(const char* text);
	BString& RemoveAll(const char* text);
	BString& MoveInto(BString& into, int32 from, int32 length);
	void CopyInto(BString& into, int32 from, int32 length) const;
	BString& CopyInto(char* into, int32 from, int32 length) const;

	// -1 when absent.
	int32 FindFirst(const char* text, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* text) const;
	int32 FindLast(const char* text, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const char* text, int32 fromOffset = 0) const;
	bool StartsWith(const char* text) const;
	bool EndsWith(const char* text) const;

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	// Puts escape before every byte of the given set.
	BString& CharacterEscape(const char* setOfCharsToEscape, char escapeWith);

	BString& ToLower();
	BString& ToUpper();

	// Byte comparisons, bytes taken as unsigned.
	int Compare(const BString& other) const;
	int Compare(const char* other) const;
	int Compare(const BString& other, int32 length) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* other) const;

	bool operator==(const BString& o) const { return fText == o.fText; }
	// Null equals nothing, not even an empty string, although constructing from null gives an
	// empty one.
	bool operator==(const char* o) const { return o && fText == o; }
	bool operator<(const BString& o) const { return Compare(o) < 0; }
	bool operator>(const BString& o) const { return Compare(o) > 0; }

private:
	std::string fText;
};

// Taking the left operand by value leaves the caller's string unchanged; the result is copied out
// of that parameter before it dies.
inline BString operator+(BString a, const BString& b) { return a.Append(b); }
inline BString operator+(BString a, const char* b) { return a.Append(b); }
inline int Compare(const BString& a, const BString& b) { return a.Compare(b); }
