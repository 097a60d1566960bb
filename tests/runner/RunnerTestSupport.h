#pragma once
// A target that records every line message, the thread it arrived on, and when the run ended.

#include <mutex>
#include <string>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/app/Message.h"
#include "kit/kernel/OS.h"
#include "runner/HiloHandler.h"

const uint32 kOut = FourCC("ogfl");
const uint32 kErr = FourCC("eofl");

struct Line {
	uint32 code;
	std::string text;
	std::string thread;
	bool operator==(const Line&) const = default;
};

class LineRecorder : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		thread_info info;
		get_thread_info(find_thread(nullptr), &info);
		std::lock_guard lock(mutex);
		lines.push_back({message->what, message->GetString("linea", "<none>"), info.name});
	}
	std::vector<std::string> Texts(uint32 code)
	{
		std::lock_guard lock(mutex);
		std::vector<std::string> texts;
		for (const Line& line : lines) {
			if (line.code == code)
				texts.push_back(line.text);
		}
		return texts;
	}
	std::mutex mutex;
	std::vector<Line> lines;
};

// Runs /bin/sh -c script through a runner as the archive operations do, and waits for it.
inline status_t run_script(LineRecorder& target, const std::string& script,
	void (*afterStart)(HiloHandler*) = nullptr)
{
	auto* runner = new HiloHandler(3, &target, long(kOut), long(kErr));
	runner->PonEjecutable("/bin/sh");
	runner->AddArgumento("-c");
	runner->AddArgumento(script.c_str());
	thread_id child = runner->Ejecuta();
	if (child >= 0 && afterStart)
		afterStart(runner);
	status_t result = -1;
	if (child >= 0)
		wait_for_thread(runner->getZipHilo(), &result);
	runner->Delete();
	return child < 0 ? B_ERROR : result;
}
