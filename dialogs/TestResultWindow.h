#pragma once
// What testing the archive found, in one window titled "Test results": "No errors in N
// entries", or how many entries failed and, in a list, each one's name beside unzip's own
// words for it; what unzip said of the archive as a whole above them. "OK" (Enter, Escape)
// closes it. Made from the engine's kMsgTestResult on the main window's thread; it shows
// itself, runs on its own thread and deletes itself when closed.

#include <string>

#include "kit/interface/Window.h"

class BMessage;
class ColumnListView;

class TestResultWindow final : public BWindow {
public:
	TestResultWindow(const BMessage& result, const char* archiveName);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* target) override;

	static constexpr const char* kTitle = "Test results";
	// The first line of the window, for a result.
	static std::string Summary(const BMessage& result);

	ColumnListView* FailureList() const { return fList; }

private:
	ColumnListView* fList = nullptr;
};
