#pragma once
// What the archive benchmarks share besides the engine's harness: archives made once and
// kept in the build folder, and the raw child programs timed beside the engine.

#include <string>
#include <vector>

#include "tests/archive/harness/EngineHarness.h"

namespace bench {

double Now();
// Resident memory of this process, in bytes.
size_t ResidentBytes();
// Seconds of processor time this process and its reaped children have used.
double CpuSeconds();
// A folder kept between runs for the benchmarks' archives.
std::string DataFolder();

struct Timing {
	double wall = 0;
	double cpu = 0;
};
// How a raw run's standard output is taken.
enum class Output {
	kDevNull,
	// A pipe this process drains in 64 KiB reads, drained at once.
	kDrained,
	// The same, waiting 1 ms after a read that found less than it had room for, so that the
	// pipe fills between reads.
	kLetFill,
};
// Runs argv (no shell); its wall time and the processor time of the child.
Timing TimeRun(const std::vector<std::string>& argv, Output output);
// Runs argv (no shell) with its standard output drained at once; seconds taken.
double TimeRaw(const std::vector<std::string>& argv);
// An archive of count small entries (made with zip the first time, then kept).
std::string ArchiveOfEntries(int count);
void RemoveTree(const std::string& path);
// A fresh folder under the data folder, on the same file system as the archives.
std::string MakeTempFolder();
// The median of the figures (which it sorts).
double Median(std::vector<double> figures);
// A benchmark of the whole program on both backends: given a backend as its argument the
// program runs that one (run, with KIT_BACKEND set and Qt off screen), else it runs itself
// once for each, headless then Qt, since the display server is one per process.
int RunOnEachBackend(int argc, char** argv, int (*run)(const char* backend, int argc,
	char** argv));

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
