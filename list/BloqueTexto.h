#pragma once
// The nine texts of one entry of the archive listing, in listing order, each kept whole:
// the window finds entries again by their rows' names, so a name cut short would name
// another entry or none. Names are bytes as unzip printed them, UTF-8 or not.

#include <string>

class BMessage;

struct BloqueTexto {
	enum Slot {
		kLength, kMethod, kSize, kRatio, kDate, kTime, kCrc, kBlanks, kName, kSlotCount
	};

	std::string texto[kSlotCount];
	// The name in a visible form when the stored one holds control characters (the
	// engine's "shown" field); empty otherwise, and the name is shown as it is.
	std::string shown;
	// Of a method unzip does not extract (the engine's "unsupported" field).
	bool unsupported = false;
	// Another entry shows the same name, and no stored name tells them apart (the engine's
	// "nameclash" field).
	bool nameClash = false;

	// From an "inls" message: slot i from the first string of field "i", and "shown". A
	// field that is missing, or not a string, leaves its slot empty; others are ignored.
	void ReadFrom(const BMessage& entry);
	const std::string& Name() const { return texto[kName]; }
	const std::string& ShownName() const { return shown.empty() ? Name() : shown; }
	// A name that ends with "/" names a folder, whatever its method.
	bool IsFolder() const { return !Name().empty() && Name().back() == '/'; }
};
