#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

// Records what it handles; can be held inside a handler until released.
class Recorder : public BLooper {
public:
	explicit Recorder(int32 capacity = 100) : BLooper("recorder", B_NORMAL_PRIORITY, capacity) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == FourCC("hold")) {
			release_sem(holding);
			acquire_sem(gate);
			return;
		}
		if (message->what == FourCC("askr")) {
			if (message->GetBool("answer"))
				message->SendReply(FourCC("ansr"));
			return;
		}
		std::lock_guard lock(mutex);
		seen.push_back(message->GetInt32("n", -1));
		handledOn = find_thread(nullptr);
	}
	sem_id gate = create_sem(0, "gate");
	sem_id holding = create_sem(0, "holding");  // released once the looper is held
	std::mutex mutex;
	std::vector<int32> seen;
	thread_id handledOn = -1;
};

BMessage numbered(int32 n)
{
	BMessage message(FourCC("numb"));
	message.AddInt32("n", n);
	return message;
}

struct Sender {
	BLooper* target;
	int32 count;
	std::atomic<int32> sent{0};
};

status_t send_many(void* data)
{
	auto* sender = static_cast<Sender*>(data);
	for (int32 i = 0; i < sender->count; i++) {
		BMessage message = numbered(i);
		sender->target->PostMessage(&message);
		sender->sent++;
	}
	return B_OK;
}

// Whether the thread comes to block in a kit wait within the time-out.
bool comes_to_wait(thread_id thread, bigtime_t timeout = 10'000'000)
{
	bigtime_t until = system_time() + timeout;
	thread_info info;
	while (get_thread_info(thread, &info) == B_OK && system_time() < until) {
		if (info.state == B_THREAD_WAITING)
			return true;
		snooze(500);
	}
	return false;
}

}

TEST(BLooper, HandlesInOrderOnItsThreadAndBlocksWhenFull)
{
	auto* looper = new Recorder(4);
	thread_id thread = looper->Run();
	looper->PostMessage(FourCC("hold"));
	Sender sender{looper, 50};
	thread_id senderThread = spawn_thread(send_many, "sender", B_NORMAL_PRIORITY, &sender);
	resume_thread(senderThread);
	// The queue fills while the looper is held: the sender blocks, nothing is dropped.
	ASSERT_TRUE(comes_to_wait(senderThread));
	// Four fit; the held message may or may not have left the queue before the sender blocked.
	EXPECT_GE(looper->MessageQueue()->CountMessages(), 3);
	EXPECT_LE(looper->MessageQueue()->CountMessages(), 4);
	EXPECT_GE(sender.sent.load(), 3);
	EXPECT_LE(sender.sent.load(), 4);
	release_sem(looper->gate);
	wait_for_thread(senderThread, nullptr);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	std::vector<int32> expected;
	for (int32 i = 0; i < 50; i++)
		expected.push_back(i);
	EXPECT_EQ(looper->seen, expected);
	EXPECT_EQ(looper->handledOn, thread);
	looper->Lock();
	looper->Quit();
	thread_info info;
	EXPECT_NE(get_thread_info(thread, &info), B_OK) << "Quit waits for the thread to end";
}

TEST(BLooper, KilledSenderInAFullQueueRunsNothingMore)
{
	auto* looper = new Recorder(1);
	looper->Run();
	looper->PostMessage(FourCC("hold"));
	// Held, with its queue empty: the first message fits and the sender blocks on the second,
	// so its count cannot change behind the test's back.
	acquire_sem(looper->holding);
	Sender sender{looper, 10};
	thread_id senderThread = spawn_thread(send_many, "sender", B_NORMAL_PRIORITY, &sender);
	resume_thread(senderThread);
	ASSERT_TRUE(comes_to_wait(senderThread));
	int32 sentBefore = sender.sent.load();
	EXPECT_EQ(sentBefore, 1);
	EXPECT_EQ(kill_thread(senderThread), B_OK);
	EXPECT_EQ(wait_for_thread_etc(senderThread, B_RELATIVE_TIMEOUT, 5'000'000, nullptr), B_OK);
	EXPECT_EQ(sender.sent.load(), sentBefore);
	release_sem(looper->gate);
	looper->Lock();
	looper->Quit();
}

TEST(BMessenger, MessagesForAGoneHandlerAreDropped)
{
	auto* looper = new Recorder;
	looper->Run();
	auto* handler = new BHandler("temporary");
	looper->Lock();
	looper->AddHandler(handler);
	looper->Unlock();
	BMessenger toHandler(handler);
	EXPECT_TRUE(toHandler.IsValid());
	looper->Lock();
	looper->RemoveHandler(handler);
	delete handler;
	looper->Unlock();
	BMessage message = numbered(1);
	EXPECT_EQ(toHandler.SendMessage(&message), B_OK);
	BMessage second = numbered(2);
	EXPECT_EQ(BMessenger(looper).SendMessage(&second), B_OK);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	EXPECT_EQ(looper->seen, std::vector<int32>{2});
	looper->Lock();
	looper->Quit();
	EXPECT_FALSE(toHandler.IsValid());
	EXPECT_EQ(toHandler.SendMessage(&message), B_BAD_PORT_ID);
}

TEST(BMessenger, SynchronousSendGetsReplyOrNoReply)
{
	auto* looper = new Recorder;
	looper->Run();
	BMessenger messenger(looper);
	BMessage ask(FourCC("askr"));
	ask.AddBool("answer", true);
	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, FourCC("ansr"));
	ask.ReplaceBool("answer", false);
	ASSERT_EQ(messenger.SendMessage(&ask, &reply), B_OK);
	EXPECT_EQ(reply.what, B_NO_REPLY_WHAT);
	looper->PostMessage(FourCC("hold"));
	EXPECT_EQ(messenger.SendMessage(&ask, &reply, B_INFINITE_TIMEOUT, 1000), B_TIMED_OUT);
	release_sem(looper->gate);
	looper->Lock();
	looper->Quit();
}
