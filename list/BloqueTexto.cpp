#include "list/BloqueTexto.h"

#include <cstring>

#include "kit/app/Message.h"
#include "runner/MessageCodes.h"

void BloqueTexto::ReadFrom(const BMessage& entry)
{
	for (std::string_view& text : texto)
		text = {};
	shown = {};
	unsupported = false;
	nameClash = false;
	// One walk over the fields (each name is one field), a million times for a million
	// entries, rather than a lookup by name for each slot.
	for (int32 i = 0; i < entry.CountFields(); i++) {
		const char* name;
		type_code type;
		const void* data;
		ssize_t size;
		if (entry.FieldAt(i, &name, &type, &data, &size) != B_OK)
			break;
		if (type == B_STRING_TYPE && size > 0) {
			std::string_view text(static_cast<const char*>(data), size_t(size) - 1);
			if (name[0] >= '0' && name[0] < '0' + kSlotCount && name[1] == '\0')
				texto[name[0] - '0'] = text;
			else if (strcmp(name, kShownNameField) == 0)
				shown = text;
		} else if (type == B_BOOL_TYPE && size == 1) {
			bool value = *static_cast<const uint8*>(data) != 0;
			if (strcmp(name, kUnsupportedMethodField) == 0)
				unsupported = value;
			else if (strcmp(name, kNameClashField) == 0)
				nameClash = value;
		}
	}
}
