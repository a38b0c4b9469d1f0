#pragma once
// eFastForward: how many frames one loop step of the handler runs. The TAB and BACKSPACE
// buttons held together and the menu's "fast-forward" line each ask for SPEED frames a
// step; while either asks, the machine runs that much faster. The pace of the loop stays
// the sound device's (one step a frame time): a step queues one frame of silence and
// drops the sound of the frames it runs, so the speed is SPEED times the machine's at
// most, less where the host cannot keep up.
//
//   fast.Ask(FAST_FORWARD_BUTTONS, true);   ... for(int i = 0; i < fast.Frames(); ++i) ...

#include "base/Request.h"

namespace xPlatform
{
class eFastForward
{
public:
	static constexpr int SPEED = 10;
	void Ask(int source, bool on) { asking = on ? asking | source : asking & ~source; }
	bool Asked(int source) const { return asking & source; }
	int Frames() const { return asking ? SPEED : 1; }
	void Reset() { asking = 0; }

private:
	int asking = 0; // the sources asking, eFastForwardSource bits
};
} // namespace xPlatform
