#pragma once
// Tapes started by the auto-play macro as a user starts them (the handler opens the file),
// with the "tape start" option at "128k" or "48k", and a judgement of whether the tape's
// program was reached: the tape has played to its end, nothing on the screen reports a
// loading error, and the machine is neither back in BASIC's start-up screen nor in the 128K
// editor's menu.

#include <memory>
#include <string>

#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tape/Tape.h"
#include "tests/support/OptionValue.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace xTest
{
struct eTapeRun
{
	int ended = -1; // the frame at which the tape had played and the macro was done
	bool reached = false;
	std::string text; // the screen's text at the end
};

// Opens the tape through the handler (auto-play on) and runs until it has played, then a
// few seconds more.
inline eTapeRun RunTape(const std::string& name, const std::string& data, int limit)
{
	eTapeRun r;
	xTools::eHeadless h;
	eTape* tape = h.Machine().Device<eTape>(DEVICE_TAPE);
	if(!h.Handler().OpenFile(name.c_str(), data.data(), data.size()))
		return r;
	if(h.RunUntil([&] { return h.Frame() > 1 && !tape->Started() && !h.Handler().Macro(); }, limit))
		r.ended = h.Frame();
	h.RunFrames(300);
	r.text = xTools::ScreenTextJoined(h.Machine());
	auto shows = [&](const char* s) { return r.text.find(s) != std::string::npos; };
	const bool error = shows("Tape loading error") || shows("R Tape");
	const bool at_start = shows("Sinclair Research Ltd") || (shows("Tape Loader") && shows("128 BASIC"));
	r.reached = r.ended >= 0 && !error && !at_start;
	return r;
}
} // namespace xTest
