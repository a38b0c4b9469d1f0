// The rewind ring's once-a-second work, and its cost spread over the frames of a second.
//   BM_CaptureIdle        a machine standing still: every part shared with the last state
//   BM_CaptureFewBytes    a game's second: a byte of its variables and one of its stack
//                         changed, two blocks packed anew
//   BM_CaptureBusy        a Z80 loop rewriting the screen and the border all the time: the
//                         screen page and the picture packed anew at every capture
//   BM_CaptureBusyDisk    as BM_CaptureBusy with a TR-DOS disk in drive A (its tracks known
//                         unchanged by their write counts)
//   BM_Restore            putting the newest state back
//   BM_FramesWithRing     BM_FrameBusyWriter of FrameBench with the ring counting each frame
// Run from the project root (it reads res/rom).

#include <benchmark/benchmark.h>

#include <vector>

#include "board/Memory.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "snapshot/RewindRing.h"
#include "z80/Z80.h"

namespace
{
// At 8000h: fill 4000h-5AFFh with a changing byte, bump the border, repeat; interrupts off.
const byte busy_writer[] = {
	0xF3, 0x21, 0x00, 0x40, 0x01, 0x00, 0x1B, 0x3C, 0x77, 0x23, 0x0B, 0xD3, 0xFE, 0x78, 0xB1, 0x20, 0xF5, 0x18, 0xEE,
};

void Busy(eVazeze& m)
{
	for(size_t i = 0; i < sizeof(busy_writer); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), busy_writer[i]);
	m.CPU()->pc = 0x8000;
	m.CPU()->halted = 0;
}

// Captures after `between` ran the machine on, once the ring is full.
template<class Between> void Capture(benchmark::State& state, eVazeze& m, Between between)
{
	xSnapshot::eRewindRing ring;
	for(int i = 0; i < xSnapshot::eRewindRing::CAPACITY; ++i)
	{
		m.Update();
		ring.Capture(&m);
	}
	for(auto _ : state)
	{
		state.PauseTiming();
		between();
		state.ResumeTiming();
		ring.Capture(&m);
	}
	state.counters["ring_bytes"] = double(ring.MemoryBytes());
}
} // namespace

static void BM_CaptureIdle(benchmark::State& state)
{
	eVazeze m;
	Capture(state, m, [] {});
}
BENCHMARK(BM_CaptureIdle)->Unit(benchmark::kMicrosecond);

static void BM_CaptureFewBytes(benchmark::State& state)
{
	eVazeze m;
	byte count = 0;
	Capture(state, m, [&] {
		++count;
		m.Memory()->PagePtr(RAM_0 + 2)[0x1234] = count; // a variable
		m.Memory()->PagePtr(RAM_0)[0x3F00] = byte(count * 3); // the stack
	});
}
BENCHMARK(BM_CaptureFewBytes)->Unit(benchmark::kMicrosecond);

static void BM_CaptureBusy(benchmark::State& state)
{
	eVazeze m;
	Busy(m);
	Capture(state, m, [&] { m.Update(); });
}
BENCHMARK(BM_CaptureBusy)->Unit(benchmark::kMicrosecond);

static void BM_CaptureBusyDisk(benchmark::State& state)
{
	eVazeze m;
	std::vector<byte> trd(655360);
	trd[0x8E3] = 0x10; // a TR-DOS disk with 80 tracks, 2 sides
	m.Device<eWD1793>(DEVICE_WD1793)->Open("trd", 0, trd.data(), unsigned(trd.size()));
	Busy(m);
	Capture(state, m, [&] { m.Update(); });
}
BENCHMARK(BM_CaptureBusyDisk)->Unit(benchmark::kMicrosecond);

static void BM_Restore(benchmark::State& state)
{
	eVazeze m;
	Busy(m);
	xSnapshot::eRewindRing ring;
	m.Update();
	ring.Capture(&m);
	for(auto _ : state)
		ring.Restore(&m, 0);
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMicrosecond);

static void BM_FramesWithRing(benchmark::State& state)
{
	eVazeze m;
	Busy(m);
	xSnapshot::eRewindRing ring;
	for(auto _ : state)
	{
		m.Update();
		if(state.range(0))
			ring.Frame(&m);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramesWithRing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
