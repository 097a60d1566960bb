#pragma once
// The type a node declares of itself: its "mime_type" attribute (the extended attribute
// "user.mime_type" that desktop tools share), kept as the bare text so that they can
// read it too. The node must outlive this object.

#include "kit/storage/Node.h"

class BNodeInfo final {
public:
	BNodeInfo() = default;
	explicit BNodeInfo(BNode* node) { SetTo(node); }

	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fStatus; }

	// type holds B_MIME_TYPE_LENGTH bytes. B_ENTRY_NOT_FOUND when no type is declared,
	// B_BAD_DATA when the declared one is not a usable type string.
	status_t GetType(char* type) const;
	// nullptr or "" removes the type.
	status_t SetType(const char* type);

private:
	BNode* fNode = nullptr;
	status_t fStatus = B_NO_INIT;
};
