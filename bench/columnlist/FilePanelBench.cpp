// Opens a file panel on a folder of 50,000 files and measures how long it takes until the
// list shows its first screenful, and until every entry is listed; once without a ref
// filter and once with one that looks at each entry's type string, as the archive panels do.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "kit/app/Messenger.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessServer.h"
#include "kit/storage/TypeString.h"
#include "kit/testing/Desktop.h"
#include "kit/tracker/FilePanel.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Folders and zip archives, by type string.
class ZipLikeFilter : public BRefFilter {
public:
	bool Filter(const entry_ref*, BNode*, struct stat*, const char* type) override
	{
		return strcmp(type, B_DIRECTORY_MIME_TYPE) == 0 || strcmp(type, B_ZIP_MIME_TYPE) == 0
			|| strcmp(type, B_FILE_MIME_TYPE) == 0;
	}
};

size_t strings_drawn(const kit::DisplayList& list)
{
	size_t count = 0;
	for (const kit::DrawOp& op : list.ops)
		count += op.kind == kit::DrawOpKind::DrawString;
	return count;
}

void run(const std::string& folder, BRefFilter* filter, const char* what)
{
	kit::testing::Desktop desktop;
	entry_ref start;
	get_ref_for_path(folder.c_str(), &start);
	auto begin = Clock::now();
	BFilePanel panel(B_OPEN_PANEL, nullptr, &start, B_FILE_NODE | B_DIRECTORY_NODE, true,
		nullptr, filter, false, true);
	panel.Show();
	BWindow* window = panel.Window();
	BView* pose = desktop.FindView(window, "PoseView");
	// Polls what the display server has been sent, as a person watching would see it,
	// without taking the window's lock from the thread that is still listing.
	auto server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	for (;;) {
		auto shown = server ? server->ViewList(window->Token(), pose->Token()) : nullptr;
		if ((shown && strings_drawn(*shown) >= 30) || ms_since(begin) > 60000)
			break;
		std::this_thread::yield();
	}
	double firstMs = ms_since(begin);
	desktop.WaitIdle(60000000);
	double allMs = ms_since(begin);
	printf("50,000 files, %s: first screenful %.1f ms, every entry listed %.1f ms\n", what,
		firstMs, allMs);
	fflush(stdout);
}

} // namespace

int main()
{
	setenv("KIT_BACKEND", "headless", 0);
	const char* tmp = getenv("TMPDIR");
	std::string folder = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/vz-bench-panel-XXXXXX";
	if (mkdtemp(folder.data()) == nullptr)
		return 1;
	for (int i = 0; i < 50000; i++)
		std::ofstream(folder + "/file" + std::to_string(i) + (i % 10 == 0 ? ".zip" : ".txt")) << "x";
	run(folder, nullptr, "no filter");
	ZipLikeFilter filter;
	run(folder, &filter, "with a type filter");
	std::filesystem::remove_all(folder);
	return 0;
}
