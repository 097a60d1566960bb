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

	// From an "inls" message: slot i from the first string of field "i". A field that is
	// missing, or not a string, leaves its slot empty; other fields are ignored.
	void ReadFrom(const BMessage& entry);
	const std::string& Name() const { return texto[kName]; }
	// A name that ends with "/" names a folder, whatever its method.
	bool IsFolder() const { return !Name().empty() && Name().back() == '/'; }
};
