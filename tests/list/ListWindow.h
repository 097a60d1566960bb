#pragma once
// A window that holds the contents list as the main window does: rows arrive as "inls"
// messages, and the list's commands are counted. Shown by the constructor; quit by Close().

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kit/interface/Window.h"

class BMessage;
class MiCol;
class MiCLV;

class ListWindow final : public BWindow {
public:
	ListWindow();
	void MessageReceived(BMessage* message) override;
	void Close();

	// How many commands of that code the window was sent.
	int32 Count(uint32 what) const;
	int32 Commands() const;
	// The field "8" of every "inls" message, as it came.
	std::vector<std::string> Received() const;

	MiCol* contents;
	MiCLV* list;

private:
	mutable std::mutex fMutex;
	std::map<uint32, int32> fCounts;
	std::vector<std::string> fReceived;
};

// An "inls" message with the nine fields of one listing line, slot by slot.
BMessage EntryMessage(const std::vector<std::string>& fields);
// The texts of a row, column by column; "" for a cell without text, "[icon]" and "[folder]"
// for the two icons.
std::vector<std::string> RowCells(MiCLV* list, int32 index);
// The names of the rows, in list order.
std::vector<std::string> RowNames(MiCLV* list);
// The selected row indices.
std::vector<int32> Selection(MiCLV* list);
