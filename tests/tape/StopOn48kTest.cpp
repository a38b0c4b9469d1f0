// The stops that a tape means for a 48K machine only (TZX 0x2A): the recorder stops there
// in 48K mode, with the block behind the stop current, and plays on in 128K mode.

#include <gtest/gtest.h>

#include "machine/Vazeze.h"
#include "tape/Tape.h"
#include "tape/TzxImage.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/StreamView.h"

using namespace xTest;

namespace
{
constexpr dword STOP = xTape::ePulseLengths::STOP_MARKER;
constexpr dword CLOSING = 350000;

// A tone, the stop for a 48K machine, and a tone, each its own block.
eTzx StopBetweenTones()
{
	return eTzx().Text("a").Tone(1000, 1).Block(0x2A, {{0, 4}}).Text("b").Tone(1200, 1);
}
} // namespace

TEST(StopOn48k, TheTzxBlockStopsTheTapeOnA48kMachineOnly)
{
	const eTzx tzx = StopBetweenTones();
	const eExpansion on_128k = Expand(xTape::ParseTzx, tzx.bytes, false);
	const eExpansion on_48k = Expand(xTape::ParseTzx, tzx.bytes, true);
	ASSERT_TRUE(on_128k.ok && on_48k.ok) << on_128k.why;
	EXPECT_EQ(on_128k.pulses, (std::vector<dword>{1000, 1200, CLOSING}));
	EXPECT_EQ(on_48k.pulses, (std::vector<dword>{1000, STOP, 1200, CLOSING}));
}

TEST(StopOn48k, TheRecorderFollowsTheMachinesMode)
{
	const eTzx tzx = StopBetweenTones();
	for(bool mode48 : {false, true})
	{
		eVazeze machine;
		machine.Mode48k(mode48);
		eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
		ASSERT_TRUE(tape->Open("tzx", tzx.bytes.data(), tzx.bytes.size()));
		ASSERT_EQ(tape->BlockCount(), 3);
		tape->Start();
		machine.Devices().In(0xFEFE, 1);
		machine.Devices().In(0xFEFE, 5000);
		if(mode48)
		{
			EXPECT_FALSE(tape->Started()) << "48K: stopped at the block for 48K machines";
			EXPECT_EQ(tape->CurrentBlock(), 2) << "48K: the block behind the stop is current";
			tape->Start();
			EXPECT_EQ(tape->Stream().PulseAt(0), 1200u) << "48K: playing on behind the stop";
		}
		else
		{
			EXPECT_TRUE(tape->Started()) << "128K: the tape plays on";
			EXPECT_EQ(tape->NextEdge(), 1000u + 1200 + CLOSING);
		}
	}
}
