#pragma once
// Whether an archive may hold encrypted entries, decided from the general-purpose flags of
// its central directory. unzip's listing shows nothing of encryption and zipinfo, which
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
