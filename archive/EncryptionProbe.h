#pragma once
// Whether an archive may hold encrypted entries, decided from the general-purpose flags of
// its central directory (and whether some names may need the stored-names pass, from the
// names' bytes and extra fields). unzip's listing shows nothing of encryption and zipinfo, which
// does, costs as much as the listing itself, so the engine asks zipinfo only when this says
// it should: the flags are the one thing the engine reads of the zip's own bytes, and only
// to decide whether to ask; every mark shown comes from zipinfo. Whatever the probe cannot
// follow (a damaged or unusual archive) counts as kMaybe, which costs a pass, never a mark.

#include <string>

enum class EncryptionProbe {
	kNone,   // no entry has its encryption flag set
	kMaybe,  // some entry has, or the central directory could not be followed
};

EncryptionProbe ProbeEncryption(const std::string& archive);

// What one walk of the central directory says, for the passes of the listing.
struct CentralDirectoryProbe {
	EncryptionProbe encryption = EncryptionProbe::kMaybe;
	// Whether unzip may know some entry by another name than the stored one: a stored name
	// holds a byte over 0x7F (unzip converts those of DOS and Windows hosts, and shows
	// cp437's box characters as "+" and "-"), or a Unicode Path field gives another name.
	// True too when the directory cannot be followed; the names then come from zipnote.
	bool otherNames = true;
};

CentralDirectoryProbe ProbeCentralDirectory(const std::string& archive);
