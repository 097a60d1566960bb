// Extracts every other entry of an archive into a folder by staging, as the program would,
// keeping its staging journal in the given file; prints "extracting" as it starts. The test
// that runs it kills it midway.

#include <cstdio>

#include "archive/StagingJournal.h"
#include "tests/archive/harness/EngineHarness.h"

int main(int argc, char** argv)
{
	if (argc != 4)
		return 2;
	StagingJournal::SetPath(argv[1]);
	harness::Engine engine;
	engine.handler->SetFilePath(argv[2]);
	engine.Finish(engine.handler->GoOpen());
	engine.handler->SetDirectorio(argv[3]);
	engine.handler->SetExtractionWay(ZipMiArch::kStagedWay);
	std::vector<std::string> names = engine.handler->EntryNames().Names();
	for (size_t i = 0; i < names.size(); i += 2) {
		BString name(names[i].c_str());
		engine.handler->AddItemLista(&name);
	}
	printf("extracting\n");
	fflush(stdout);
	engine.Finish(engine.handler->GoUnarchFile());
	return 0;
}
