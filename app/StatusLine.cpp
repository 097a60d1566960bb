#include "app/StatusLine.h"

#include <cmath>

#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"

namespace {

// Between the path and the detail.
const float kGap = 16;

}

StatusLine::StatusLine(BStringView* pathText, float right)
	:
	BStringView(BRect(right, pathText->Frame().top, right, pathText->Frame().bottom),
		"Status Detail", "", B_FOLLOW_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS),
	fPathText(pathText)
{
	SetAlignment(B_ALIGN_RIGHT);
	SetHighColor(pathText->HighColor());
	// A long path keeps its start and the archive's name.
	pathText->SetTruncation(B_TRUNCATE_MIDDLE);
}

void StatusLine::AttachedToWindow()
{
	BStringView::AttachedToWindow();
	PlaceTexts();
}

void StatusLine::ShowEmpty()
{
	fPathText->SetText("Empty");
	fSummary.clear();
	fResultUntil = 0;
	ShowDetail("");
}

void StatusLine::ShowArchive(const std::string& path)
{
	fPathText->SetText(("File: " + path).c_str());
	fSummary.clear();
	fResultUntil = 0;
	ShowDetail("");
}

void StatusLine::SetSummary(const std::string& summary)
{
	fSummary = summary;
	if (fResultUntil == 0)
		ShowDetail(fSummary);
}

void StatusLine::ShowResult(const std::string& result)
{
	fResultUntil = system_time() + std::max<bigtime_t>(fResultTime, 1);
	ShowDetail(result);
	// Pulses only while a result waits to go.
	SetFlags(Flags() | B_PULSE_NEEDED);
}

void StatusLine::Pulse()
{
	if (fResultUntil == 0 || system_time() < fResultUntil)
		return;
	fResultUntil = 0;
	ShowDetail(fSummary);
}

void StatusLine::ShowDetail(const std::string& text)
{
	if (fResultUntil == 0 && (Flags() & B_PULSE_NEEDED))
		SetFlags(Flags() & ~B_PULSE_NEEDED);
	SetText(text.c_str());
	PlaceTexts();
	// Told outside too, so that a finished listing can be told from one under way.
	if (Window() != nullptr)
		Window()->SetStatusText(text.c_str());
}

void StatusLine::PlaceTexts()
{
	// The detail keeps its right edge and is as wide as its text; the path ends before it.
	float width = Text()[0] == '\0' ? 0 : std::ceil(StringWidth(Text())) + 2;
	BRect frame = Frame();
	MoveTo(frame.right - width, frame.top);
	ResizeTo(width, frame.Height());
	float pathRight = width == 0 ? frame.right : frame.right - width - kGap;
	BRect path = fPathText->Frame();
	fPathText->ResizeTo(std::max(0.0f, pathRight - path.left), path.Height());
}
