// VeskZip: veskzip [FILE], and the batch modes of CommandLine.h. A file given while the
// program runs goes to the running one; a batch runs on its own.

#include <cstdio>

#include "app/BatchJob.h"
#include "app/CommandLine.h"
#include "app/ZipApp.h"
#include "dialogs/KitArchiveDialogs.h"
#include "kit/app/InstanceLink.h"
#include "kit/server/DisplayServer.h"

int main(int argc, char** argv)
{
	std::string error;
	std::optional<CommandLine> line = CommandLine::Parse(argc, argv, &error);
	if (!line) {
		fprintf(stderr, "veskzip: %s\nTry 'veskzip --help'.\n", error.c_str());
		return 2;
	}
	if (line->mode == CommandLine::kHelp || line->mode == CommandLine::kVersion) {
		fputs((line->mode == CommandLine::kHelp ? CommandLine::Usage()
			: CommandLine::Version()).c_str(), stdout);
		return 0;
	}
	// The kit reads the paths after "--", whatever they begin with.
	std::vector<char*> launch{argv[0], const_cast<char*>("--")};
	for (std::string& path : line->paths)
		launch.push_back(path.data());
	if (!line->IsBatch()) {
		if (std::optional<int> handedOver = kit::hand_over_launch(ZipApp::kSignature,
				int(launch.size()), launch.data()))
			return *handedOver;
	}
	ZipApp::PresentToDesktop();
	// Qt is given none of the arguments: a path is never read as one of its options.
	if (kit::start_display_server() == nullptr)
		return 1;
	// Without them the engine would ask on standard error and take every answer as Cancel.
	static KitArchiveDialogs dialogs;
	SetDefaultArchiveDialogs(&dialogs);
	if (line->IsBatch()) {
		ZipApp app(false);
		// A looper deletes itself when it quits.
		auto* job = new BatchJob(*line, &dialogs);
		job->Start();
		app.Run();
		int status = job->ExitStatus();
		job->Lock();
		job->Quit();
		return status;
	}
	ZipApp app;
	app.SetArgs(int(launch.size()), launch.data());
	app.Run();
	return 0;
}
