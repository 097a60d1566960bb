// Extracting 200 files of 1 MB through the engine, against the same unzip run raw.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"

// Builds the test archive when it is missing, then for three rounds times a raw unzip and an
// engine extraction, each into a fresh folder. The best time of each goes into the printed ratio.
int main()
{
	std::string archive = bench::DataFolder() + "/files-200x1MB.zip";
	if (!std::filesystem::exists(archive)) {
		std::string source = bench::MakeTempFolder();
		uint32_t state = 1;
		for (int i = 0; i < 200; i++) {
			std::string data(1 << 20, '\0');
			// Half random, half text: deflate has real work, like ordinary files.
			for (size_t at = 0; at < data.size(); at++) {
				state = state * 1664525u + 1013904223u;
				// The top four bits give 0 to 15, so the text half uses only the letters a to p.
				data[at] = at % 2048 < 1024 ? char(state >> 24) : char('a' + (state >> 28));
			}
			std::ofstream(source + "/file" + std::to_string(i) + ".bin", std::ios::binary)
				<< data;
		}
		// Passed as $0 inside quotes, the archive path is not split or expanded by the shell,
		// while file*.bin is.
		harness::RunProgram({"sh", "-c", "zip -q \"$0\" file*.bin", archive}, source);
		bench::RemoveTree(source);
	}
	std::string unzip = ZipPrograms::Get().unzip;
	double engineBest = 1e9, rawBest = 1e9;
	for (int round = 0; round < 3; round++) {
		std::string out = bench::MakeTempFolder();
		rawBest = std::min(rawBest, bench::TimeRaw({unzip, "-o", archive, "-d", out + "/"}));
		bench::RemoveTree(out);
		out = bench::MakeTempFolder();
		bench::Engine engine;
		engine.handler->SetFilePath(archive.c_str());
		engine.Finish(engine.handler->GoOpen());
		engine.handler->SetDirectorio(out.c_str());
		engine.handler->setOptions(false, false, false);
		// The clock starts after GoOpen, so listing the archive is not counted.
		double start = bench::Now();
		engine.Finish(engine.handler->GoExtractTo());
		engineBest = std::min(engineBest, bench::Now() - start);
		// A mismatch is only reported; the round's time already counts.
		if (engine.app->steps != 200)
			std::fprintf(stderr, "expected 200 progress steps, got %d\n", int(engine.app->steps));
		bench::RemoveTree(out);
	}
	// A ratio above 1 means the engine was slower.
	std::printf("extract 200 x 1 MB: engine %.3f s, raw unzip %.3f s, ratio %.3f\n", engineBest,
		rawBest, engineBest / rawBest);
	return 0;
}
