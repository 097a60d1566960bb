/*
 * Composes the window titles a user reads, each a few words, an en dash and the program's name.
 */
#include "dialogs/ShownTitles.h"

#include "runner/MessageCodes.h"

std::string ProgressTitle(int32 operation, uint32 type)
{
	const char* doing;
	switch (operation) {
		case kOperationExtract:
			doing = "Extracting";
			break;
		case kOperationAdd:
			doing = "Adding";
			break;
		case kOperationDelete:
			doing = "Deleting";
			break;
		case kOperationTest:
			doing = "Testing";
			break;
		case kOperationUpdate:
			doing = "Updating";
			break;
		// An operation not listed above falls back on the picture type; any type but the
		// extracting one reads "Adding".
		default:
			doing = type == kProgressTypeExtracting ? "Extracting" : "Adding";
			break;
	}
	return std::string(doing) + " \u2013 " + kProgramTitle;
}

std::string TestResultsTitle()
{
	return std::string("Test results \u2013 ") + kProgramTitle;
}
