/*
 * Runs real child programs, mostly shell scripts, through HiloHandler and checks the texts that
 * reach a recording target, with their message code and the name of the thread that sent them. A
 * runner is given its program, then arguments and options, then Ejecuta starts the child; the test
 * waits for it, calls Delete and only then compares what was recorded. Standard output arrives
 * line by line, error output as the growing line, one message for each byte. The terminal tests
 * add a third code and a callback that acts on the child while the test thread waits.
 */
#include "runner/HiloHandler.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "RunnerTestSupport.h"
#include "tests/support/TestSupport.h"

TEST(HiloHandler, LongOutputLinesArriveIn4095BytePieces)
{
	LineRecorder target;
	// The first line is 5000 bytes long, so it comes as 4095 and then 905 bytes with the newline
	// kept. "last" has no newline and is still delivered when the output ends.
	run_script(target, "head -c 5000 /dev/zero | tr '\\0' x; echo; printf 'last'");
	std::vector<std::string> out = target.Texts(kOut);
	ASSERT_EQ(out.size(), 3u);
	EXPECT_EQ(out[0], std::string(4095, 'x'));
	EXPECT_EQ(out[1], std::string(905, 'x') + "\n");
	EXPECT_EQ(out[2], "last");
	for (const Line& line : target.lines)
		EXPECT_EQ(line.thread, "Outlector");
}

// Each byte sends the line so far, and a newline is sent as its last byte before the next line
// starts afresh. So x, newline, y gives "x", "x\n", "y", and a child that writes nothing gives no
// message.
TEST(HiloHandler, ErrorBytesArriveAsTheGrowingLine)
{
	struct Case {
		const char* script;
		std::vector<std::string> expected;
	} cases[] = {
		{"printf abc >&2", {"a", "ab", "abc"}},
		{"printf 'x\\ny' >&2", {"x", "x\n", "y"}},
		{"true", {}},
	};
	for (const Case& c : cases) {
		LineRecorder target;
		run_script(target, c.script);
		EXPECT_EQ(target.Texts(kErr), c.expected) << c.script;
		EXPECT_TRUE(target.Texts(kOut).empty());
		for (const Line& line : target.lines)
			EXPECT_EQ(line.thread, "Errlector");
	}
}

TEST(HiloHandler, ErrorLinesAreCutAfter4002Bytes)
{
	LineRecorder target;
	run_script(target, "head -c 4010 /dev/zero | tr '\\0' e >&2");
	std::vector<std::string> err = target.Texts(kErr);
	// One message per byte. The 4002nd holds 4002 bytes, the 4003rd starts again with one, and the
	// last of the 4010 holds 8.
	ASSERT_EQ(err.size(), 4010u);
	EXPECT_EQ(err[4001], std::string(4002, 'e'));
	EXPECT_EQ(err[4002], "e");
}

TEST(HiloHandler, UnloadableProgramStartsNothingAndStillDeletes)
{
	LineRecorder target;
	auto* runner = new HiloHandler(1, &target, long(kOut), long(kErr));
	runner->PonEjecutable("/nonexistent/zip");
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	// A program that cannot be started gives -1, leaves no reader thread behind and sends the
	// target nothing. The runner must still be ended with Delete.
	EXPECT_EQ(runner->Ejecuta(), -1);
	std::string out = testing::internal::GetCapturedStdout();
	std::string err = testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "fileDesc[0] no valido\n");
	EXPECT_EQ(err, "can't execute zip program\n");
	EXPECT_EQ(find_thread("Outlector"), B_NAME_NOT_FOUND);
	EXPECT_EQ(find_thread("Errlector"), B_NAME_NOT_FOUND);
	runner->Delete();
	EXPECT_TRUE(target.lines.empty());
}

TEST(HiloHandler, ArgumentsNeedAProgramFirst)
{
	LineRecorder target;
	auto* runner = new HiloHandler(2, &target, long(kOut), long(kErr));
	// Entry 0 is kept for the program, so an argument is refused until one is set. After that
	// AddArgumento returns the new count, here 2 for the program and "-v".
	EXPECT_EQ(runner->AddArgumento("-v"), -1);
	EXPECT_EQ(runner->ArgumentCount(), 0);
	testing::internal::CaptureStderr();
	EXPECT_EQ(runner->Ejecuta(), -1);
	EXPECT_NE(testing::internal::GetCapturedStderr().find("no hay argumentos que ejecutar"),
		std::string::npos);
	runner->PonEjecutable("/bin/true");
	EXPECT_EQ(runner->AddArgumento("-v"), 2);
	// Setting the program again replaces entry 0 and keeps the arguments, while BorraArgumentos
	// drops the arguments and keeps the program.
	runner->PonEjecutable("/bin/false");
	EXPECT_EQ(runner->ArgumentCount(), 2);
	EXPECT_STREQ(runner->ArgumentAt(0), "/bin/false");
	runner->BorraArgumentos();
	EXPECT_EQ(runner->ArgumentCount(), 1);
	EXPECT_NE(find_thread("HiloHandler"), B_NAME_NOT_FOUND);
	runner->Delete();
}

TEST(HiloHandler, ChildSeesOnlyItsThreeStreamsAndParentKeepsItsOwn)
{
	struct stat before[3], after[3];
	for (int fd = 0; fd < 3; fd++)
		fstat(fd, &before[fd]);
	// Descriptors the child must not inherit.
	int stray = open("/dev/null", O_RDONLY);
	int strayInheritable = dup(stray);
	LineRecorder target;
	// ls lists the shell's descriptors from outside: a glob in the shell would open one itself.
	run_script(target, "ls /proc/$$/fd");
	close(stray);
	close(strayInheritable);
	EXPECT_EQ(target.Texts(kOut), (std::vector<std::string>{"0\n", "1\n", "2\n"}));
	for (int fd = 0; fd < 3; fd++) {
		// Inode and device together identify the open file, so this would also notice a stream
		// that was swapped for another and not just closed.
		ASSERT_EQ(fstat(fd, &after[fd]), 0);
		EXPECT_EQ(before[fd].st_ino, after[fd].st_ino);
		EXPECT_EQ(before[fd].st_dev, after[fd].st_dev);
	}
}

TEST(HiloHandler, ChildStartsInTheWorkingDirectoryGiven)
{
	// By its path, or by a descriptor held while the folder's path changed.
	ScratchFolder scratch;
	std::string before = scratch.Folder("before");
	// A descriptor follows the folder itself, so after the rename it leads to "after" while the
	// old path leads nowhere.
	int held = open(before.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	ASSERT_GE(held, 3);
	ASSERT_EQ(rename(before.c_str(), (scratch / "after").c_str()), 0);
	// With -1 there is no folder descriptor and the path "/" is used. With a held descriptor the
	// descriptor wins over the path.
	for (int folder : {-1, held}) {
		LineRecorder target;
		auto* runner = new HiloHandler(1, &target, long(kOut), long(kErr));
		runner->PonEjecutable("/bin/pwd");
		runner->SetWorkingDirectory("/");
		runner->SetWorkingFolder(folder);
		thread_id child = runner->Ejecuta();
		ASSERT_GE(child, 0);
		wait_for_thread(child, nullptr);
		runner->Delete();
		EXPECT_EQ(target.Texts(kOut), std::vector<std::string>{folder < 0 ? "/\n"
			: scratch / "after\n"});
	}
	close(held);
}

TEST(HiloHandler, EscribeGivesYThenEndOfFile)
{
	// The "y" comes without a newline, so read fills the variable but returns 1 for end of file.
	// The cat that follows finds the input ended and prints nothing.
	LineRecorder target;
	run_script(target, "read -r answer; echo \"got:$answer:$?\"; cat; echo end",
		[](HiloHandler* runner) { runner->Escribe(); });
	EXPECT_EQ(target.Texts(kOut), (std::vector<std::string>{"got:y:1\n", "end\n"}));
}

TEST(HiloHandler, AnInputEndedAtTheStartAnswersNoQuestion)
{
	// Without it the child would wait for an answer for ever.
	LineRecorder target;
	auto* runner = new HiloHandler(2, &target, long(kOut), long(kErr));
	runner->PonEjecutable("/bin/sh");
	runner->AddArgumento("-c");
	runner->AddArgumento("printf 'Continue? ' >&2; read -r answer; echo \"read:$?\"");
	runner->EndInputAtStart(true);
	thread_id child = runner->Ejecuta();
	ASSERT_GE(child, 0);
	// The wait is limited to 60 seconds, so a child stuck on its question fails the test.
	EXPECT_EQ(wait_for_thread_etc(child, B_RELATIVE_TIMEOUT, 60'000'000, nullptr), B_OK);
	runner->Delete();
	EXPECT_EQ(target.Texts(kOut), std::vector<std::string>{"read:1\n"});
	// Error text arrives as a growing line, so the last message holds the whole question.
	EXPECT_EQ(target.Texts(kErr).back(), "Continue? ");
}

TEST(HiloHandler, ChildHasNoTerminalAndLeadsItsGroupEvenFromATerminal)
{
	// The probe makes a pseudo terminal its controlling terminal, then runs a child through a
	// runner; the child reports what it sees.
	int out[2];
	ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
	int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
	// An encrypted entry: with a terminal to ask on, unzip would wait there for a password.
	ScratchFolder scratch;
	std::string folder = scratch.Path(), archive = folder + "/secret.zip";
	// The plain file is removed after zipping, so unzip has nothing to overwrite and the password
	// is the only thing left to ask for.
	ASSERT_EQ(system(("cd " + folder + " && echo hidden > s.txt && zip -q -P pw secret.zip s.txt"
		" && rm s.txt").c_str()), 0);
	const char* argv[] = {TTY_PROBE, archive.c_str(), folder.c_str(), nullptr};
	thread_id probe = spawn_child(argv, nullptr, in, out[1], out[1]);
	// The parent's write end must be closed before reading, or the loop below would not see end of
	// file when the probe ends.
	close(out[1]);
	close(in);
	ASSERT_GT(probe, 0);
	std::string text;
	char buffer[256];
	ssize_t n;
	// Reads to the end before waiting for the probe, which could otherwise block on a full pipe.
	while ((n = read(out[0], buffer, sizeof(buffer))) > 0)
		text.append(buffer, size_t(n));
	close(out[0]);
	wait_for_thread(probe, nullptr);
	EXPECT_NE(text.find("probe has a terminal"), std::string::npos) << text;
	EXPECT_NE(text.find("child: no terminal"), std::string::npos) << text;
	EXPECT_NE(text.find("child: leads its group"), std::string::npos) << text;
	EXPECT_NE(text.find("unable to get password"), std::string::npos) << text;
	EXPECT_NE(text.find("unzip status 5"), std::string::npos) << text;
}

TEST(HiloHandler, AChildWritingOneByteAtATimeGivesTheSameMessages)
{
	// Each printf of the shell is a write of its own: every byte reaches the pipe alone.
	LineRecorder target;
	// The two characters \n stay as they are in the loop variable, and printf turns them into one
	// newline byte.
	run_script(target, "for c in x y '\\n' z; do printf \"$c\"; printf \"$c\" >&2; done");
	EXPECT_EQ(target.Texts(kOut), (std::vector<std::string>{"xy\n", "z"}));
	EXPECT_EQ(target.Texts(kErr), (std::vector<std::string>{"x", "xy", "xy\n", "z"}));
}

namespace {

const uint32 kTty = FourCC("ttfl");

// A recorder that may act on each text it gets, on the reader's thread.
class Answerer : public LineRecorder {
public:
	// Records first, so the text is already in the list when the callback runs. Without a callback
	// it only records.
	void MessageReceived(BMessage* message) override
	{
		LineRecorder::MessageReceived(message);
		if (onText)
			onText(message->what, message->GetString("linea", ""));
	}
	std::function<void(uint32, const std::string&)> onText;
};

// Runs the script in terminal mode; the child's status, or B_TIMED_OUT (and the child
// killed) when it has not ended within seconds.
status_t run_on_terminal(Answerer& target, const std::string& script, HiloHandler** running,
	int seconds = 10)
{
	// The pointer is handed to the caller before the child starts, because the callback uses it
	// while this function is still waiting.
	auto* runner = new HiloHandler(3, &target, long(kOut), long(kErr));
	*running = runner;
	runner->PonEjecutable("/bin/sh");
	runner->AddArgumento("-c");
	runner->AddArgumento(script.c_str());
	// Standard input ends at once, so an answer can reach the child only through its terminal.
	runner->EndInputAtStart(true);
	runner->UseTerminal(true, long(kTty));
	thread_id child = runner->Ejecuta();
	status_t result = B_ERROR;
	// If the child did not start, the wait is skipped and B_ERROR is returned. The seconds are
	// widened before the multiplication, as an int would overflow from 2148 seconds on.
	if (child >= 0 && wait_for_thread_etc(child, B_RELATIVE_TIMEOUT, bigtime_t(seconds) * 1000000,
			&result) == B_TIMED_OUT) {
		// Waiting again after the kill makes sure the child is gone before the runner is deleted.
		kill_thread(child);
		wait_for_thread(child, nullptr);
		result = B_TIMED_OUT;
	}
	runner->Delete();
	*running = nullptr;
	return result;
}

bool EndsWith(const std::string& text, const std::string& end)
{
	// The size is compared first, because the subtraction would wrap round for a text shorter than
	// the ending. On a growing line a prompt matches once, at its last byte.
	return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}

TEST(HiloHandler, AnswersAChildOnItsTerminalWhileItsStreamsStayPipes)
{
	Answerer target;
	HiloHandler* runner = nullptr;
	SecretBuffer secret;
	// Nine bytes with a space and brackets, which must reach the child unchanged.
	ASSERT_TRUE(secret.Assign("s3 cr[e]t", 9));
	int answers = 0;
	target.onText = [&](uint32 code, const std::string& text) {
		if (code == kErr && EndsWith(text, "Password: ")) {
			answers++;
			EXPECT_EQ(runner->Answer(secret), B_OK);
		}
	};
	// As zip and unzip do: the question, then echo off, then the answer read.
	status_t status = run_on_terminal(target, "printf 'Password: ' >&2; stty -echo < /dev/tty; "
		"read -r x < /dev/tty; echo \"got:$x\"; for fd in 0 1 2; do [ -t $fd ] && echo \"$fd is a terminal\"; done; "
		"printf 'said on the terminal\\n' > /dev/tty; exit 3", &runner);
	EXPECT_EQ(status, 3);
	EXPECT_EQ(answers, 1);
	// A single line also means that none of the three streams tested as a terminal, since each
	// would have added a line of its own.
	EXPECT_EQ(target.Texts(kOut), std::vector<std::string>{"got:s3 cr[e]t\n"});
	// What the child wrote on its terminal arrives as the error text does, byte by byte.
	std::vector<std::string> tty = target.Texts(kTty);
	ASSERT_FALSE(tty.empty());
	// The terminal turns the newline the child wrote into a carriage return and a newline.
	EXPECT_EQ(tty.back(), "said on the terminal\r\n");
	for (const Line& line : target.lines)
		if (line.code == kTty)
			EXPECT_EQ(line.thread, "Ttylector");
	// Echo is off: the answer never comes back.
	for (const std::string& text : tty)
		EXPECT_EQ(text.find("s3"), std::string::npos);
}

TEST(HiloHandler, AChildLeftWithoutAnAnswerEndsWhenTheTerminalHangsUp)
{
	Answerer target;
	HiloHandler* runner = nullptr;
	target.onText = [&](uint32 code, const std::string& text) {
		if (code == kErr && EndsWith(text, "Password: "))
			runner->EndTerminal();
	};
	// The script sleeps for 30 seconds but the run is limited to 10, so only the hang-up can end
	// it in time. Whether the shell still prints its line is left open, hence at most one text
	// below.
	status_t status = run_on_terminal(target, "printf 'Password: ' >&2; read -r x < /dev/tty; "
		"echo \"read ended $?\"; sleep 30", &runner);
	EXPECT_NE(status, B_TIMED_OUT);
	// Without the terminal a second hang-up and an answer do nothing.
	EXPECT_TRUE(target.Texts(kOut).size() <= 1u);
}

TEST(HiloHandler, AChildKilledWithItsTerminalOpenLeavesNoDescriptor)
{
	int before = CountOpenDescriptors();
	// Three rounds, so that a descriptor lost in each would add up in the count at the end.
	for (int round = 0; round < 3; round++) {
		Answerer target;
		HiloHandler* runner = nullptr;
		target.onText = [&](uint32 code, const std::string& text) {
			if (code == kErr && EndsWith(text, "ready\n"))
				kill_thread(runner->getZipHilo());
		};
		status_t status = run_on_terminal(target, "echo ready >&2; read -r x < /dev/tty; "
			"sleep 30", &runner, 20);
		// A killed child reports 128 plus the signal, 137 for SIGKILL. The limit of 20 seconds is
		// below the script's sleep, so a kill that failed would show as a timeout.
		EXPECT_EQ(status, 128 + SIGKILL);
	}
	EXPECT_EQ(CountOpenDescriptors(), before);
	EXPECT_EQ(find_thread("Ttylector"), B_NAME_NOT_FOUND);
}
