#pragma once
// What the archive benchmarks share besides the engine's harness: archives made once and
// kept in the build folder, and the raw child programs timed with their output drained
// through a pipe.

#include <string>
#include <vector>

#include "tests/archive/harness/EngineHarness.h"

namespace bench {

double Now();
// Resident memory of this process, in bytes.
size_t ResidentBytes();
// A folder kept between runs for the benchmarks' archives.
std::string DataFolder();
// Runs argv (no shell) with its standard output drained by this process; seconds taken.
double TimeRaw(const std::vector<std::string>& argv);
// An archive of count small entries (made with zip the first time, then kept).
std::string ArchiveOfEntries(int count);
void RemoveTree(const std::string& path);
// A fresh folder under the data folder, on the same file system as the archives.
std::string MakeTempFolder();

// An engine whose window keeps every row, whose user answers yes to all, and whose alerts
// are printed.
struct Engine : harness::Engine {
	Engine() : harness::Engine(nullptr, true)
	{
		dialogs.AnswerAlways(kAnswerYesToAll);
		dialogs.PrintAlerts(true);
	}
};

}
