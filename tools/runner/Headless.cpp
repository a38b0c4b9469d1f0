#include "tools/runner/Headless.h"

#include <algorithm>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"

namespace xTools
{
eHeadless::eHeadless(bool mode48, bool persist_options) : handler(std::make_unique<xPlatform::eVazezeHandler>())
{
	handler->PersistOptions(persist_options);
	handler->OnInit();
	if(mode48)
	{
		Machine().Mode48k(true);
		Machine().Reset();
	}
}

eHeadless::~eHeadless()
{
	handler->OnDone();
}

eVazeze& eHeadless::Machine()
{
	return *handler->Machine();
}

void eHeadless::Schedule(const std::vector<eKeyEvent>& events)
{
	pending.insert(pending.end(), events.begin(), events.end());
	std::stable_sort(pending.begin(), pending.end(), [](const eKeyEvent& a, const eKeyEvent& b) { return a.frame < b.frame; });
}

bool eHeadless::Schedule(const std::string& sequence)
{
	std::vector<eKeyEvent> events;
	std::string error;
	if(!ParseKeySequence(sequence, &events, &error))
		return false;
	Schedule(events);
	return true;
}

void eHeadless::RunFrames(int n)
{
	using namespace xPlatform;
	for(int i = 0; i < n; ++i, ++frame)
	{
		auto due = pending.begin();
		for(; due != pending.end() && due->frame <= frame; ++due)
			handler->OnKey(due->key, due->flags | OpJoyKeyFlags() | KEY_FLAG_BYPASS_UI);
		pending.erase(pending.begin(), due);
		handler->OnLoop();
		for(int s = 0; s < handler->SoundSourceCount(); ++s)
		{
			const dword bytes = handler->AudioDataReady(s);
			if(s == recorded_source)
			{
				const dword* samples = static_cast<const dword*>(handler->AudioData(s));
				recorded.insert(recorded.end(), samples, samples + bytes / 4);
			}
			handler->AudioDataUse(s, bytes);
		}
	}
}
} // namespace xTools
