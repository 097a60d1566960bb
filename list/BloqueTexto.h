#pragma once
// The nine texts of one entry of the archive listing, in listing order, each kept whole:
// the window finds entries again by their rows' names, so a name cut short would name
// another entry or none. Names are bytes as unzip printed them, UTF-8 or not.
//
// The texts are read in place: they are the message's own bytes, valid while the message
// they were read from lives unchanged. The row made from them copies them once, into its
// own cells.

#include <string_view>

class BMessage;

struct BloqueTexto {
	enum Slot {
		kLength, kMethod, kSize, kRatio, kDate, kTime, kCrc, kBlanks, kName, kSlotCount
	};

	std::string_view texto[kSlotCount];
	// The name in a visible form when the stored one holds control characters (the
	// engine's "shown" field); empty otherwise, and the name is shown as it is.
	std::string_view shown;
	// Of a method unzip does not extract (the engine's "unsupported" field).
	bool unsupported = false;
	// Another entry shows the same name, and no stored name tells them apart (the engine's
	// "nameclash" field).
	bool nameClash = false;

	// From an "inls" message: slot i from the first string of field "i", and "shown". A
	// field that is missing, or not a string, leaves its slot empty; others are ignored.
	void ReadFrom(const BMessage& entry);
	std::string_view Name() const { return texto[kName]; }
	std::string_view ShownName() const { return shown.empty() ? Name() : shown; }
	// A name that ends with "/" names a folder, whatever its method.
	bool IsFolder() const { return !Name().empty() && Name().back() == '/'; }
};
