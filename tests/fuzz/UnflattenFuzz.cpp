// libFuzzer target: Unflatten must refuse or accept any bytes without crashing, hanging or
// allocating without bound, and whatever it accepts must flatten again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/app/Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data), ssize_t(size)) != B_OK)
		return 0;
	// The form has one spelling for each message, so what is accepted flattens to itself.
	std::string again;
	if (message.Flatten(&again) != B_OK
		|| again != std::string(reinterpret_cast<const char*>(data), size))
		abort();
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		BMessage nested;
		entry_ref ref;
		for (int32 j = 0; j < count; j++) {
			if (type == B_MESSAGE_TYPE)
				message.FindMessage(name, j, &nested);
			else if (type == B_REF_TYPE)
				message.FindRef(name, j, &ref);
		}
	}
	// Changing what was read in: remove every other item, add to what is left, copy.
	BMessage changed(message);
	for (int32 i = 0; changed.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = count - 1; j >= 0; j -= 2)
			changed.RemoveData(name, j);
	}
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		const void* item;
		ssize_t itemSize;
		if (message.FindData(name, type, 0, &item, &itemSize) == B_OK
			&& changed.AddData(name, type, item, itemSize) != B_OK)
			abort();
	}
	BMessage copy(changed);
	std::string flat;
	if (copy.Flatten(&flat) != B_OK || BMessage().Unflatten(flat.data(), ssize_t(flat.size())) != B_OK)
		abort();
	return 0;
}
