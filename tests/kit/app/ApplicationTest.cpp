/*
 * Tests the application's start and the roster. Command line paths must arrive as refs after
 * ReadyToRun, a folder must reach the file manager as one argument, and a looper registered under
 * a signature must be found by messengers until it is unregistered or quits. The roster is shared
 * by the whole process, so the last test unregisters what it registers.
 */
#include "kit/app/Application.h"
#include "kit/app/Roster.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/TestSupport.h"

namespace {

class TestApp : public BApplication {
public:
	TestApp() : BApplication("application/x-vnd.test-app") {}
	void ReadyToRun() override { order += "ready;"; }
	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			order += "ref:" + ref.name + ";";
		// Ends Run once the refs are recorded, so the order string is complete when Run returns.
		PostMessage(B_QUIT_REQUESTED);
	}
	std::string order;
};

}

TEST(BApplication, RunsReadyToRunThenCommandLineRefsThenQuits)
{
	ScratchFolder scratch;
	std::string file = scratch / "a b.zip";
	std::ofstream(file) << "x";
	TestApp app;
	char program[] = "veskzip";
	char* argv[] = {program, file.data(), nullptr};
	// The first argument is the program's name and must not turn up among the refs.
	app.SetArgs(2, argv);
	EXPECT_TRUE(be_roster->IsRunning("application/x-vnd.test-app"));
	EXPECT_FALSE(be_roster->IsRunning("application/x-pelwick-prefserver"));
	app.Run();
	EXPECT_EQ(app.order, "ready;ref:a b.zip;");
}

TEST(BRoster, FileManagerGetsTheFolderAsOneArgument)
{
	ScratchFolder scratch;
	std::string dir = scratch.Path();
	std::string script = dir + "/opener", log = dir + "/log";
	// The script logs each argument followed by a bar, so a path split at its spaces would show as
	// several pieces.
	std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << log << "'\n";
	chmod(script.c_str(), 0700);
	ScopedEnv opener("VESKZIP_FILE_MANAGER", script.c_str());
	// The semicolon and spaces would start a second command if the path went through a shell
	// unquoted.
	entry_ref folder(0, 0, "out; rm -rf x", dir.c_str());
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &folder);
	thread_id team = -1;
	ASSERT_EQ(be_roster->Launch(B_FILE_MANAGER_SIGNATURE, &refs, &team), B_OK);
	// The log is read only after the launched program has ended, when it is fully written.
	ASSERT_EQ(wait_for_thread_etc(team, B_RELATIVE_TIMEOUT, 10'000'000, nullptr), B_OK);
	std::stringstream text;
	text << std::ifstream(log).rdbuf();
	EXPECT_EQ(text.str(), dir + "/out; rm -rf x|");
}

TEST(BRoster, ARegisteredLooperStandsInForAnOutsideService)
{
	struct Service : BLooper {
		Service() : BLooper("service") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == FourCC("load"))
				message->SendReply(FourCC("done"));
			else
				BLooper::MessageReceived(message);
		}
	};
	const char* signature = "application/x-pelwick-prefserver";
	EXPECT_FALSE(be_roster->IsRunning(signature));
	status_t result = B_OK;
	EXPECT_FALSE(BMessenger(signature, &result).IsValid());
	EXPECT_NE(result, B_OK);

	auto* service = new Service;
	service->Run();
	ASSERT_EQ(be_roster->RegisterSignature(signature, service), B_OK);
	EXPECT_TRUE(be_roster->IsRunning(signature));
	BMessenger messenger(signature, &result);
	ASSERT_EQ(result, B_OK);
	BMessage load(FourCC("load")), reply;
	// The time-outs are in microseconds: one second to deliver, five for the reply.
	ASSERT_EQ(messenger.SendMessage(&load, &reply, 1'000'000, 5'000'000), B_OK);
	EXPECT_EQ(reply.what, FourCC("done"));
	EXPECT_EQ(be_roster->UnregisterSignature(signature), B_OK);
	EXPECT_FALSE(be_roster->IsRunning(signature));
	// A service that ends while registered is simply no longer running.
	be_roster->RegisterSignature(signature, service);
	service->Lock();
	// Quit needs the looper locked and deletes it, so afterwards only the signature is used.
	service->Quit();
	EXPECT_FALSE(be_roster->IsRunning(signature));
	EXPECT_FALSE(BMessenger(signature).IsValid());
	be_roster->UnregisterSignature(signature);
}
