// Listing an archive until every row is in the window, against the floor of the same unzip
// writing into a pipe that a trivial reader drains. Prints seconds, their ratio and the
// memory the rows and names take per entry. BENCH_MAX_ENTRIES limits the largest archive.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"

int main()
{
	const char* limit = getenv("BENCH_MAX_ENTRIES");
	int maxEntries = limit ? atoi(limit) : 1000000;
	std::string unzip = ZipPrograms::Get().unzip;
	std::printf("%-10s %10s %10s %7s %12s\n", "entries", "engine s", "floor s", "ratio",
		"bytes/entry");
	for (int count : {10000, 100000, 1000000}) {
		if (count > maxEntries)
			break;
		std::string archive = bench::ArchiveOfEntries(count);
		double engineBest = 1e9, floorBest = 1e9;
		double perEntry = 0;
		for (int round = 0; round < 3; round++) {
			floorBest = std::min(floorBest, bench::TimeRaw({unzip, "-v", "-q", archive}));
			bench::Engine engine;
			size_t before = bench::ResidentBytes();
			engine.handler->SetFilePath(archive.c_str());
			double start = bench::Now();
			engine.Finish(engine.handler->GoOpen());
			double took = bench::Now() - start;
			if (int(engine.window->KeptRows()) != count)
				std::fprintf(stderr, "expected %d rows, got %zu\n", count,
					engine.window->KeptRows());
			engineBest = std::min(engineBest, took);
			// Freed memory is reused by later rounds; the first shows what the rows cost.
			if (round == 0)
				perEntry = double(bench::ResidentBytes() - before) / count;
		}
		std::printf("%-10d %10.3f %10.3f %7.2f %12.0f\n", count, engineBest, floorBest,
			engineBest / floorBest, perEntry);
		std::fflush(stdout);
	}
	return 0;
}
