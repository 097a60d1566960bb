#pragma once
// Tooltips: one help text per view, shown by the display server while the pointer rests over
// that view. The process keeps one helper (usually a global); any thread may register texts,
// and a view may be registered before it is added to a window. The texts are copied.

#include <map>
#include <mutex>
#include <string>

class BView;

class BubbleHelper {
public:
	BubbleHelper();
	~BubbleHelper();
	BubbleHelper(const BubbleHelper&) = delete;
	BubbleHelper& operator=(const BubbleHelper&) = delete;

	// Sets the view's text; null or "" removes it.
	void SetHelp(BView* view, const char* text);
	// The view's text, or "" for none.
	std::string Help(const BView* view) const;
	// Turns every tooltip of the process on or off.
	void EnableHelp(bool enable = true);
	bool IsHelpEnabled() const;

private:
	mutable std::mutex fMutex;
	std::map<int, std::string> fTexts;   // by view token
	bool fEnabled = true;
};
