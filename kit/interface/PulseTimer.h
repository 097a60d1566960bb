#pragma once
// One thread for the whole process that posts B_PULSE to windows at their pulse rates, and
// messages due later (a window's next update). A window gets its next pulse only once it has
// handled the last, so a busy window never has pulses piling up in its queue.

#include <atomic>
#include <memory>

#include "kit/app/Looper.h"

namespace kit {

// Starts or changes the pulses of a window (its token); rate 0 stops them.
void schedule_pulses(int32 window, const std::shared_ptr<LooperPort>& port,
	const std::shared_ptr<std::atomic<bool>>& pending, bigtime_t rate);
// Delivers the message (taken) to the port once, at the time given (system_time), past its
// queue's bound. Until then it counts as work pending, so that a wait for idle loopers
// waits for it too; a port closed meanwhile gets nothing.
void deliver_at(const std::shared_ptr<LooperPort>& port, BMessage* message, bigtime_t when);

}
