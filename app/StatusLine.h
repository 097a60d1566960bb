#pragma once
// The status line under the contents list. On its left, what is open: "Empty" or "File: "
// and the archive's path (the view "Text Bar"). On its right, "Status Detail": a summary
// that stays until replaced (what the listing holds, or how much of it is on show) and,
// over it for a few seconds, the result of the last operation, after which the summary
// comes back. The detail is as wide as its text; the path gives way to it.
//
// Lives in the main window's status box, on the window's thread, used with the window
// locked. Anything that has something to tell the user in passing calls ShowResult; what
// describes the list as it stands goes to SetSummary.

#include <string>

#include "kit/interface/StringView.h"

class StatusLine final : public BStringView {
public:
	// pathText is "Text Bar", in the same parent; right is where the detail ends, in the
	// parent's coordinates. The detail follows the parent's right edge.
	StatusLine(BStringView* pathText, float right);

	// "Empty" or "File: PATH", the detail cleared: no summary and no result left over from
	// the archive shown before.
	void ShowEmpty();
	void ShowArchive(const std::string& path);
	void SetSummary(const std::string& summary);
	// Shown for the result time, then the summary again; a later result replaces an
	// earlier one.
	void ShowResult(const std::string& result);
	void SetResultTime(bigtime_t time) { fResultTime = time; }
	const std::string& Summary() const { return fSummary; }
	// What the detail shows now.
	std::string Detail() const { return Text(); }

	static constexpr bigtime_t kResultTime = 5000000;

	void AttachedToWindow() override;
	void Pulse() override;

private:
	void ShowDetail(const std::string& text);
	void PlaceTexts();

	BStringView* fPathText;
	std::string fSummary;
	bigtime_t fResultTime = kResultTime;
	bigtime_t fResultUntil = 0;
};
