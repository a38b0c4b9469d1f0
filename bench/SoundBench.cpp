// Cost of one frame of sound: the AY chip playing with three tones, noise and the envelope
// busy, or as a reset leaves it (every period 0, so every counter fires every tick, all
// silent), leaping between heard ticks or tick by tick (the reference); and the beeper with a
// program toggling the speaker many times a frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "sound/Ay.h"
#include "sound/Beeper.h"

namespace
{
constexpr dword FRAME = 71680;

void Write(eAY& ay, byte r, byte value, int tact)
{
	ay.PortWrite(0xFFFD, r, tact);
	ay.PortWrite(0xBFFD, value, tact);
}

// Playing (/1): tones on A, B and C with noise mixed into B, channel C on a fast triangle
// envelope, and a few register writes in every frame, as a music player makes them. Not
// playing (/0): the chip as a reset leaves it.
void BM_AyFrame(benchmark::State& state)
{
	auto ay = std::make_unique<eAY>();
	ay->TickByTick(state.range(0));
	const bool playing = state.range(1);
	const byte setup[][2] = {{0, 0xFD}, {1, 0x00}, {2, 0x7E}, {3, 0x01}, {4, 0x3F}, {5, 0x00}, {6, 0x05}, {7, 0x2C},
		{8, 0x0F}, {9, 0x0C}, {10, 0x10}, {11, 0x20}, {12, 0x00}, {13, 0x0E}};
	for(const auto& rv : setup)
	{
		if(playing)
			Write(*ay, rv[0], rv[1], 0);
	}
	byte note = 0;
	for(auto _ : state)
	{
		ay->FrameStart();
		if(playing)
		{
			Write(*ay, 0, byte(0xC0 + (note & 0x3F)), 1000);
			Write(*ay, 2, byte(0x60 + (note & 0x1F)), 1200);
			Write(*ay, 8, byte(0x08 + (note & 7)), 1400);
			++note;
		}
		ay->FrameEnd(FRAME);
		benchmark::DoNotOptimize(ay->AudioData());
		ay->AudioDataUse(ay->AudioDataReady());
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AyFrame)->ArgNames({"tick_by_tick", "playing"})->ArgsProduct({{0, 1}, {0, 1}});

// `edges` speaker toggles spread evenly over each frame.
void BM_BeeperFrame(benchmark::State& state)
{
	const int edges = int(state.range(0));
	auto beeper = std::make_unique<eBeeper>();
	for(auto _ : state)
	{
		beeper->FrameStart();
		for(int i = 0; i < edges; ++i)
			beeper->PortWrite(0xFE, i & 1 ? 0x00 : 0x10, int(std::uint64_t(i) * FRAME / edges));
		beeper->FrameEnd(FRAME);
		benchmark::DoNotOptimize(beeper->AudioData());
		beeper->AudioDataUse(beeper->AudioDataReady());
	}
	state.SetItemsProcessed(state.iterations());
	state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BeeperFrame)->Arg(0)->Arg(200)->Arg(2000)->Arg(20000);
} // namespace
