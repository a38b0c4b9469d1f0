#include "tools/runner/Headless.h"

#include <algorithm>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "ui/Desktop.h"

namespace xTools
{
namespace
{
// The user interface's time runs with the emulated frames, 20 ms each, so that key repeats
// and the status line's two seconds come at the same frames on every run.
long long emulated_us = 0;
int instances = 0;
long long EmulatedClock()
{
	return emulated_us;
}
constexpr long long FRAME_US = 20000;
} // namespace

eHeadless::eHeadless(bool mode48, bool persist_options) : handler(std::make_unique<xPlatform::eVazezeHandler>())
{
	if(instances++ == 0)
		xUi::eDesktop::Clock(EmulatedClock);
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
	if(--instances == 0)
		xUi::eDesktop::Clock(nullptr);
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
		// As the buttons do: offered to the user interface first (MENU, KEYBOARD and every
		// key while a dialog is open stay there), then to the machine.
		for(; due != pending.end() && due->frame <= frame; ++due)
			handler->OnKey(due->key, due->flags | OpJoyKeyFlags());
		pending.erase(pending.begin(), due);
		emulated_us += FRAME_US;
		handler->OnLoop();
		// The recorded source first: the mix is made from what the three hold.
		if(recorded_source >= 0 && recorded_source < handler->SoundSourceCount())
		{
			const dword bytes = handler->AudioDataReady(recorded_source);
			const dword* samples = static_cast<const dword*>(handler->AudioData(recorded_source));
			recorded.insert(recorded.end(), samples, samples + bytes / 4);
		}
		for(int s = 0; s < handler->SoundSourceCount(); ++s)
			handler->AudioDataUse(s, handler->AudioDataReady(s));
	}
}
} // namespace xTools
