#include "dialogs/ShownTitles.h"

#include "runner/MessageCodes.h"

std::string ProgressTitle(uint32 operation, uint32 type)
{
	const char* doing;
	switch (operation) {
		case kOperationExtracting:
			doing = "Extracting";
			break;
		case kOperationAdding:
			doing = "Adding";
			break;
		case kOperationDeleting:
			doing = "Deleting";
			break;
		default:
			doing = type == kProgressTypeExtracting ? "Extracting" : "Adding";
			break;
	}
	return std::string(doing) + " \u2013 " + kProgramTitle;
}
