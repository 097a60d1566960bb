#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/TestPauses.h"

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

namespace {

// Keeps every third message it handles, as a window keeps rows, and counts the rest.
class Keeper : public BLooper {
public:
	Keeper() : BLooper("keeper", B_NORMAL_PRIORITY, 8) {}
	~Keeper() override
	{
		for (BMessage* message : kept)
			delete message;
	}
	void MessageReceived(BMessage*) override
	{
		if (handled++ % 3 == 0)
			kept.push_back(DetachCurrentMessage());
	}
	int32 handled = 0;
	std::vector<BMessage*> kept;
};

// A message whose fields say which it is, of a size that varies with it.
BMessage tagged(int32 sender, int32 n)
{
	BMessage message(FourCC("tagd"));
	message.AddInt32("sender", sender);
	message.AddInt32("n", n);
	for (int32 i = 0; i < n % 7; i++)
		message.AddString("text", std::string(size_t(n % 50), char('a' + i)).c_str());
	return message;
}

void expect_tagged(const BMessage& message, int32 sender, int32 n)
{
	EXPECT_EQ(message.GetInt32("sender", -1), sender);
	ASSERT_EQ(message.GetInt32("n", -1), n);
	type_code type;
	int32 count = 0;
	message.GetInfo("text", &type, &count);
	ASSERT_EQ(count, n % 7) << n;
	for (int32 i = 0; i < count; i++) {
		const char* text = nullptr;
		message.FindString("text", i, &text);
		EXPECT_EQ(std::string(text), std::string(size_t(n % 50), char('a' + i))) << n;
	}
}

// Records which sender sent what, in the order handled.
class Tally : public BLooper {
public:
	explicit Tally(int32 capacity) : BLooper("tally", B_NORMAL_PRIORITY, capacity) {}
	void MessageReceived(BMessage* message) override
	{
		seen[size_t(message->GetInt32("sender", 0))].push_back(message->GetInt32("n", -1));
	}
	std::vector<int32> seen[4];
};

struct TaggedSender {
	BLooper* target;
	int32 id;
	int32 count;
};

status_t send_tagged(void* data)
{
	auto* sender = static_cast<TaggedSender*>(data);
	for (int32 n = 0; n < sender->count; n++) {
		BMessage message = tagged(sender->id, n);
		// Half moved, half copied: both may carry a message the looper handed back.
		if (n % 2 == 0)
			sender->target->PostMessage(std::move(message));
		else
			sender->target->PostMessage(&message);
	}
	return B_OK;
}

}

TEST(BLooper, KeptMessagesKeepTheirOwnFieldsWhileOthersAreReused)
{
	auto* looper = new Keeper;
	looper->Run();
	TaggedSender sender{looper, 1, 3000};
	send_tagged(&sender);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	looper->Lock();
	ASSERT_EQ(looper->handled, 3000);
	ASSERT_EQ(looper->kept.size(), 1000u);
	for (size_t i = 0; i < looper->kept.size(); i++) {
		expect_tagged(*looper->kept[i], 1, int32(i * 3));
		if (HasFailure())
			break;
	}
	looper->Quit();
}

TEST(BLooper, SendersBlockedOnASmallQueueLoseNothingAndKeepTheirOrder)
{
	auto* looper = new Tally(2);
	looper->Run();
	constexpr int32 kEach = 3000;
	TaggedSender senders[4] = {{looper, 0, kEach}, {looper, 1, kEach}, {looper, 2, kEach},
		{looper, 3, kEach}};
	thread_id threads[4];
	for (int i = 0; i < 4; i++) {
		threads[i] = spawn_thread(send_tagged, "sender", B_NORMAL_PRIORITY, &senders[i]);
		resume_thread(threads[i]);
	}
	for (thread_id thread : threads)
		ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 60'000'000, nullptr), B_OK);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	std::vector<int32> expected(kEach);
	for (int32 n = 0; n < kEach; n++)
		expected[size_t(n)] = n;
	looper->Lock();
	for (const std::vector<int32>& seen : looper->seen)
		EXPECT_EQ(seen, expected);
	looper->Quit();
}

TEST(BLooper, IdleWaitCountsAMessageBeingHandled)
{
	auto* looper = new Recorder;
	looper->Run();
	looper->PostMessage(FourCC("hold"));
	EXPECT_EQ(kit::wait_for_loopers_idle(100'000), B_TIMED_OUT);
	release_sem(looper->gate);
	EXPECT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	looper->Lock();
	looper->Quit();
}

TEST(BLooper, ALooperPostingToItselfNeverWaitsOnItsOwnFullQueue)
{
	// The looper fills its queue of two from its own thread, then posts more, by posting and
	// through a messenger: only it empties that queue, so a bounded post would wait for good.
	struct SelfPoster : Recorder {
		SelfPoster() : Recorder(2) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == FourCC("fill")) {
				BMessenger self(this);
				for (int32 i = 0; i < 10; i++) {
					BMessage numberedMessage = numbered(i);
					if (i % 2 == 0)
						PostMessage(&numberedMessage);
					else
						self.SendMessage(&numberedMessage);
				}
				return;
			}
			Recorder::MessageReceived(message);
		}
	};
	auto* looper = new SelfPoster;
	looper->Run();
	looper->PostMessage(FourCC("fill"));
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	std::vector<int32> expected;
	for (int32 i = 0; i < 10; i++)
		expected.push_back(i);
	EXPECT_EQ(looper->seen, expected);
	looper->Lock();
	looper->Quit();
}

TEST(BMessenger, AnAsynchronousReplyGoesToTheReplyHandlerOnceWithoutARecord)
{
	// The receiver answers twice; the answers land in the reply handler's looper.
	struct Answerer : BLooper {
		Answerer() : BLooper("answerer") {}
		void MessageReceived(BMessage* message) override
		{
			hadRecord = message->Delivery() != nullptr;
			first = message->SendReply(FourCC("ansr"));
			second = message->SendReply(FourCC("ansr"));
		}
		bool hadRecord = true;
		status_t first = B_ERROR;
		status_t second = B_ERROR;
	};
	auto* answerer = new Answerer;
	answerer->Run();
	auto* asker = new Recorder;
	asker->Run();
	BMessage question(FourCC("askr"));
	ASSERT_EQ(BMessenger(answerer).SendMessage(&question, asker), B_OK);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	EXPECT_FALSE(answerer->hadRecord);
	EXPECT_EQ(answerer->first, B_OK);
	EXPECT_EQ(answerer->second, B_DUPLICATE_REPLY);
	EXPECT_EQ(asker->seen, std::vector<int32>{-1});
	for (BLooper* looper : {static_cast<BLooper*>(answerer), static_cast<BLooper*>(asker)}) {
		looper->Lock();
		looper->Quit();
	}
}

namespace {

struct Batcher {
	BLooper* target;
	BLooper* other;
	int32 count;
	sem_id waiting;   // the batcher waits on it, mid-batch
	sem_id go;
	std::atomic<int32> queuedWhileHeld{-1};
	std::atomic<bool> killMe{false};
};

// Posts count messages inside a batch, one to another looper halfway, and then waits mid-batch.
status_t post_batched(void* data)
{
	auto* batcher = static_cast<Batcher*>(data);
	kit::DeliveryBatch batch;
	for (int32 i = 0; i < batcher->count; i++) {
		BMessage message = numbered(i);
		BMessenger(batcher->target).SendMessage(&message);
		if (i == batcher->count / 2) {
			BMessage aside = numbered(1000 + i);
			BMessenger(batcher->other).SendMessage(&aside);
		}
	}
	// The message to the other looper handed over those before it; those after are held
	// back (fewer than the batch's limit), so the queue stays empty once the first are in.
	auto* recorder = static_cast<Recorder*>(batcher->target);
	for (bool first = false; !first;) {
		std::lock_guard lock(recorder->mutex);
		first = recorder->seen.size() == size_t(batcher->count / 2 + 1);
	}
	batcher->queuedWhileHeld = batcher->target->MessageQueue()->CountMessages();
	// The wait hands them over first: the test waits for them before it lets this go.
	release_sem(batcher->waiting);
	acquire_sem(batcher->go);
	for (int32 i = 0; i < 5; i++) {
		BMessage message = numbered(2000 + i);
		BMessenger(batcher->target).SendMessage(&message);
	}
	// Killed with these held: they are dropped, not handed over from the unwinding.
	while (batcher->killMe.load() == false)
		;
	snooze(1000);
	return B_OK;
}

}

TEST(DeliveryBatch, HandsOverInOrderBeforeTheThreadWaitsAndDropsWhatAKilledThreadHeld)
{
	auto* looper = new Recorder(4);
	auto* other = new Recorder(4);
	looper->Run();
	other->Run();
	Batcher batcher{looper, other, 40, create_sem(0, "waiting"), create_sem(0, "go")};
	thread_id thread = spawn_thread(post_batched, "batcher", B_NORMAL_PRIORITY, &batcher);
	resume_thread(thread);
	// Were they not handed over before the wait, the batcher would wait here for good.
	ASSERT_EQ(acquire_sem_etc(batcher.waiting, 1, B_RELATIVE_TIMEOUT, 10'000'000), B_OK);
	ASSERT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	std::vector<int32> expected;
	for (int32 i = 0; i < 40; i++)
		expected.push_back(i);
	{
		// Up to the message to the other looper (which went first), then the rest.
		std::lock_guard lock(looper->mutex);
		EXPECT_EQ(looper->seen, expected);
	}
	{
		std::lock_guard lock(other->mutex);
		EXPECT_EQ(other->seen, std::vector<int32>{1020});
	}
	EXPECT_EQ(batcher.queuedWhileHeld.load(), 0);
	release_sem(batcher.go);
	// It holds five now and spins; killed, it unwinds from its next wait.
	snooze(20000);
	EXPECT_EQ(kill_thread(thread), B_OK);
	batcher.killMe = true;
	EXPECT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 10'000'000, nullptr), B_OK);
	// Nothing was pending any more, and nothing more came.
	EXPECT_EQ(kit::wait_for_loopers_idle(10'000'000), B_OK);
	{
		std::lock_guard lock(looper->mutex);
		EXPECT_EQ(looper->seen, expected);
	}
	for (BLooper* each : {static_cast<BLooper*>(looper), static_cast<BLooper*>(other)}) {
		each->Lock();
		each->Quit();
	}
	delete_sem(batcher.waiting);
	delete_sem(batcher.go);
}

namespace {

// A looper that quits itself on its own thread while another thread, waiting for its lock,
// quits it too. The looper's thread pauses as it lets go of the lock after the quitting
// message, until the other thread holds it; the other thread pauses as it lets go, until the
// looper is deleted.
struct QuitRace {
	std::atomic<thread_id> looperThread{-1};
	std::atomic<thread_id> quitter{-1};
	std::atomic<bool> handling{false};
	std::atomic<bool> go{false};
	std::atomic<bool> quitting{false};
	std::atomic<bool> quitterLocked{false};
	std::atomic<bool> deleted{false};
	std::atomic<BLooper*> looper{nullptr};
};
QuitRace gQuitRace;

template <class Condition>
bool within_ten_seconds(Condition condition)
{
	bigtime_t until = system_time() + 10'000'000;
	while (!condition()) {
		if (system_time() >= until)
			return false;
		snooze(1000);
	}
	return true;
}

void hold_both_quits(kit::PausePoint point)
{
	if (point != kit::PausePoint::LockReleased)
		return;
	thread_id self = find_thread(nullptr);
	if (self == gQuitRace.looperThread && gQuitRace.quitting.exchange(false))
		within_ten_seconds([] { return gQuitRace.quitterLocked.load(); });
	else if (self == gQuitRace.quitter && gQuitRace.looper.load() != nullptr)
		within_ten_seconds([] { return gQuitRace.deleted.load(); });
}

}

TEST(BLooper, QuittingFromAnotherThreadTouchesNothingOfALooperThatQuitItselfMeanwhile)
{
	// Shows under the address sanitizer, which sees the looper read after its deletion.
	struct SelfQuitter : BLooper {
		SelfQuitter() : BLooper("self quitter") {}
		~SelfQuitter() override { gQuitRace.deleted = true; }
		void MessageReceived(BMessage* message) override
		{
			if (message->what != FourCC("quit"))
				return;
			gQuitRace.looperThread = find_thread(nullptr);
			gQuitRace.handling = true;
			within_ten_seconds([] { return gQuitRace.go.load(); });
			gQuitRace.quitting = true;
			Quit();
		}
	};
	auto* looper = new SelfQuitter;
	gQuitRace.looper = looper;
	looper->Run();
	kit::set_pause_hook(hold_both_quits);
	looper->PostMessage(FourCC("quit"));
	ASSERT_TRUE(within_ten_seconds([] { return gQuitRace.handling.load(); }));
	// The quitter waits for the lock while the looper handles its quitting message.
	thread_id quitter = spawn_thread([](void*) -> status_t {
		BLooper* target = gQuitRace.looper;
		if (target->Lock()) {
			gQuitRace.quitterLocked = true;
			target->Quit();
		}
		gQuitRace.looper = nullptr;
		return B_OK;
	}, "quitter", B_NORMAL_PRIORITY, nullptr);
	gQuitRace.quitter = quitter;
	resume_thread(quitter);
	ASSERT_TRUE(comes_to_wait(quitter));
	gQuitRace.go = true;
	EXPECT_EQ(wait_for_thread_etc(quitter, B_RELATIVE_TIMEOUT, 30'000'000, nullptr), B_OK);
	EXPECT_TRUE(within_ten_seconds([] { return gQuitRace.deleted.load(); }));
	kit::set_pause_hook(nullptr);
}
