/*
 * Reads, writes and removes one text attribute of a node it only borrows; while the status kept by
 * SetTo is not B_OK, the node is left alone.
 */
#include "kit/storage/NodeInfo.h"

#include <cstring>

#include "kit/support/TypeConstants.h"

namespace {

constexpr const char* kTypeAttribute = "mime_type";

} // namespace

status_t BNodeInfo::SetTo(BNode* node)
{
	fNode = node;
	fStatus = node == nullptr ? B_BAD_VALUE : node->InitCheck();
	return fStatus;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (type == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// One byte more than a usable value can fill, so that a longer value is not cut to a length
	// that looks complete.
	char value[B_MIME_TYPE_LENGTH + 1];
	ssize_t length = fNode->ReadAttr(kTypeAttribute, B_MIME_STRING_TYPE, 0, value,
		sizeof(value));
	if (length < 0)
		return status_t(length);
	// Some tools store the terminating zero, some do not.
	if (length > 0 && value[length - 1] == '\0')
		length--;
	// A zero still inside would hide the rest of the text from whoever reads type as a C string.
	if (length == 0 || length >= B_MIME_TYPE_LENGTH || memchr(value, '\0', size_t(length)))
		return B_BAD_DATA;
	memcpy(type, value, size_t(length));
	type[length] = '\0';
	return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	if (type == nullptr || *type == '\0') {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = strlen(type);
	if (length >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	// The terminating zero is not stored; GetType puts it back.
	ssize_t written = fNode->WriteAttr(kTypeAttribute, B_RAW_TYPE, 0, type, length);
	return written < 0 ? status_t(written) : B_OK;
}
