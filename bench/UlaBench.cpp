// The beam renderer drawing whole frames: at once at the frame's end (a picture that changes
// all over every frame, or one that stands still; drawing only what changed, or everything
// as the reference does), with a border change on every line, and in the small steps the
// processor's memory writes make.

#include <benchmark/benchmark.h>

#include <cstring>

#include "board/Memory.h"
#include "board/Ula.h"

namespace
{
struct eBenchUla
{
	eBenchUla() : ula(&memory)
	{
		ula.Init();
		page = memory.PagePtr(RAM_5);
		for(int i = 0; i < 6912; ++i)
			page[i] = byte(i * 37 + (i >> 5));
	}
	eMemory memory;
	eUla ula;
	byte* page;
};
} // namespace

// The whole picture in FrameUpdate; with `changing` the screen contents change every frame.
static void BM_FrameUpdate(benchmark::State& state)
{
	eBenchUla b;
	b.ula.FullRedraw(state.range(0));
	const bool changing = state.range(1);
	byte n = 0;
	for(auto _ : state)
	{
		if(changing)
		{
			std::memset(b.page + 6144, n, 768);
			b.page[n * 24] ^= 0xFF;
			++n;
		}
		b.ula.FrameUpdate();
		benchmark::DoNotOptimize(b.ula.Screen()[38400]);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameUpdate)->ArgNames({"full_redraw", "changing"})->ArgsProduct({{0, 1}, {0, 1}});

// A border colour change in every visible line, through the port as a program's OUT makes it.
static void BM_BorderEveryLine(benchmark::State& state)
{
	eBenchUla b;
	for(auto _ : state)
	{
		for(int v = 0; v < eUla::HEIGHT; ++v)
			b.ula.PortWrite(0x00FE, byte(v & 7), eUla::LineTact(v) + 40);
		b.ula.FrameUpdate();
		benchmark::DoNotOptimize(b.ula.Screen()[38400]);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BorderEveryLine);

// The processor's pattern: before every memory write (here one every `range(0)` T-states)
// it brings the beam up when it is behind.
static void BM_UpdateRayPerWrite(benchmark::State& state)
{
	eBenchUla b;
	const int step = int(state.range(0));
	for(auto _ : state)
	{
		for(int t = 0; t < 71680; t += step)
		{
			if(b.ula.BeamTact() < t)
				b.ula.UpdateRay(t);
		}
		b.ula.FrameUpdate();
		benchmark::DoNotOptimize(b.ula.Screen()[38400]);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateRayPerWrite)->Arg(3)->Arg(11)->Arg(50);
