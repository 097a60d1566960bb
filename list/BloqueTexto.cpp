/*
 * Copies one entry's message fields into the struct's own strings and flags, so the texts do not
 * depend on the message afterwards.
 */
#include "list/BloqueTexto.h"

#include "kit/app/Message.h"
#include "runner/MessageCodes.h"

void BloqueTexto::ReadFrom(const BMessage& entry)
{
	static const char* const kFields[kSlotCount] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
	// Slots without a text are cleared, so an object filled again keeps nothing of its previous
	// entry.
	for (int slot = 0; slot < kSlotCount; slot++) {
		const char* text = nullptr;
		if (entry.FindString(kFields[slot], &text) == B_OK && text != nullptr)
			texto[slot].assign(text);
		else
			texto[slot].clear();
	}
	const char* shownName = nullptr;
	if (entry.FindString(kShownNameField, &shownName) == B_OK && shownName != nullptr)
		shown.assign(shownName);
	else
		shown.clear();
	unsupported = entry.GetBool(kUnsupportedMethodField, false);
	nameClash = entry.GetBool(kNameClashField, false);
}
