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
	std::string again;
	if (message.Flatten(&again) != B_OK)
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
	return 0;
}
