#pragma once
// eHeadless: the whole system without SDL, as the program runs it: the machine handler with
// its machine, driven frame by frame at full speed, with key events delivered through the
// handler's OnKey at given frames as the buttons deliver them (the user interface first).
// The user interface's clock advances 20 ms a frame. The sound sources' buffers are emptied
// every frame, as the audio output would. The options file of the working directory is read and written
// only when asked for; otherwise every run starts from the options' defaults.

#include <memory>
#include <vector>

#include "tools/runner/KeySequence.h"

class eVazeze;
namespace xPlatform
{
class eVazezeHandler;
}

namespace xTools
{
class eHeadless
{
public:
	explicit eHeadless(bool mode48 = false, bool persist_options = false);
	~eHeadless();

	void Schedule(const std::vector<eKeyEvent>& events);
	// Schedules a sequence (see KeySequence.h); false when it is malformed.
	bool Schedule(const std::string& sequence);
	void RunFrames(int n);
	// Runs until `done` is true or `limit` frames have passed; returns whether it became true.
	template<class Fn> bool RunUntil(Fn done, int limit)
	{
		for(int i = 0; i < limit; ++i)
		{
			if(done())
				return true;
			RunFrames(1);
		}
		return done();
	}

	// Keeps the samples of one sound source (0 beeper, 1 AY, 2 tape, 3 the mix) from now on.
	void RecordSound(int source) { recorded_source = source; }
	// The recorded samples: one 32-bit word per stereo pair, left in the low half.
	const std::vector<dword>& Recorded() const { return recorded; }

	int Frame() const { return frame; }
	eVazeze& Machine();
	xPlatform::eVazezeHandler& Handler() { return *handler; }

private:
	std::unique_ptr<xPlatform::eVazezeHandler> handler;
	std::vector<eKeyEvent> pending;
	std::vector<dword> recorded;
	int recorded_source = -1;
	int frame = 0;
};
} // namespace xTools
