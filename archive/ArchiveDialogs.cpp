#include "archive/ArchiveDialogs.h"

#include <atomic>
#include <cstdio>

namespace {

// Without the program's windows: a question is answered Cancel, so that nothing is
// replaced unasked, and every text is printed.
class StandardErrorDialogs final : public ArchiveDialogs {
public:
	int32 Ask(const std::string& question) override
	{
		std::fprintf(stderr, "question (answered Cancel, nobody to ask): %s\n", question.c_str());
		return kAnswerCancel;
	}

	void Alert(AlertKind kind, const std::string& text) override
	{
		std::fprintf(stderr, "%s: %s\n", kind == kStopAlert ? "error" : "warning", text.c_str());
	}
};

std::atomic<ArchiveDialogs*> gDefault{nullptr};

}

ArchiveDialogs* DefaultArchiveDialogs()
{
	static StandardErrorDialogs standardError;
	ArchiveDialogs* installed = gDefault.load();
	return installed ? installed : &standardError;
}

void SetDefaultArchiveDialogs(ArchiveDialogs* dialogs)
{
	gDefault.store(dialogs);
}
