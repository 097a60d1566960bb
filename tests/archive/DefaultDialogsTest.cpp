// Without the program's windows the engine tells on standard error and replaces nothing.

#include <gtest/gtest.h>

#include "archive/ArchiveDialogs.h"

TEST(DefaultArchiveDialogs, PrintAlertsAndAnswerCancel)
{
	ArchiveDialogs* dialogs = DefaultArchiveDialogs();
	// Capturing must start before both calls, since printed holds only what reaches standard error
	// from here on.
	testing::internal::CaptureStderr();
	dialogs->Alert(ArchiveDialogs::kWarningAlert, "Write error. Disk full?");
	int32 answer = dialogs->Ask("The file a.txt already exists. Do you want to replace it?");
	std::string printed = testing::internal::GetCapturedStderr();
	EXPECT_EQ(answer, kAnswerCancel);
	// The alert must match from its prefix through its line end, the question below only by its
	// first sentence.
	EXPECT_NE(printed.find("warning: Write error. Disk full?\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("The file a.txt already exists."), std::string::npos) << printed;
}
