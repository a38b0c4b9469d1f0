// Whole emulated frames and the picture conversion of the SDL program.
//   BM_FrameServiceMenu   the machine idling in the service ROM's menu (HALT-bound frames)
//   BM_FrameMunchkinTitle munchkin (from the shared test data) animating its title screen
//   BM_FrameBusyWriter    a Z80 loop that rewrites the whole screen and the border all frame
//                         long, so every write makes the beam catch up
//   BM_FrameAtPace        the same two, one frame every 20 ms as the program runs them, for
//                         the processor time a frame costs when caches and predictors have
//                         gone cold in between (compare the cpu column with the ones above)
//   BM_ConvertScreen      the 320 x 240 picture to RGB565, without and with the menu layer
//   BM_ScreenConverter    the same as the program converts it, only the rows that changed:
//                         none, 8 (a sprite) or all 240 of them, without and with the menu
//   BM_ScreenConverterUla the same following the ULA's account of its lines, with a tape's
//                         stripes moving through the border, without and with a status bar
// Run from the project root (it reads res/rom); frames per second are reported as items.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/Memory.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "platform/Video.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

namespace
{
// At 8000h: fill 4000h-5AFFh with a changing byte, bump the border, repeat; interrupts off.
const byte busy_writer[] = {
	0xF3,			  // DI
	0x21, 0x00, 0x40, // loop: LD HL,4000h
	0x01, 0x00, 0x1B, // LD BC,1B00h
	0x3C,			  // fill: INC A
	0x77,			  // LD (HL),A
	0x23,			  // INC HL
	0x0B,			  // DEC BC
	0xD3, 0xFE,		  // OUT (FEh),A
	0x78,			  // LD A,B  (keeps the fill going while BC > 0)
	0xB1,			  // OR C
	0x20, 0xF5,		  // JR NZ,fill
	0x18, 0xEE,		  // JR loop
};
} // namespace

static void BM_FrameServiceMenu(benchmark::State& state)
{
	eVazeze m;
	for(int i = 0; i < 50; ++i)
		m.Update();
	for(auto _ : state)
		m.Update();
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameServiceMenu)->Unit(benchmark::kMicrosecond);

// The tape opened as a user opens it (auto play, fast loading), ENTER at the loader's PAUSE 0,
// then frames of the title screen on the machine alone.
static void BM_FrameMunchkinTitle(benchmark::State& state)
{
	const std::string tap = xTest::TestDataDir() + "/media/munchkin.tap";
	xTools::eHeadless h;
	if(!h.Handler().OpenFile(tap.c_str(), nullptr, 0))
		return state.SkipWithError("munchkin.tap not found (set ZORVEXA_TESTDATA)");
	h.RunFrames(600);
	h.Schedule("600:ENTER");
	h.RunFrames(150);
	eVazeze& m = h.Machine();
	if(xTools::ScreenTextJoined(m).find("PRESS ANY KEY") == std::string::npos)
		return state.SkipWithError("munchkin did not reach its title screen");
	for(auto _ : state)
		m.Update();
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameMunchkinTitle)->Unit(benchmark::kMicrosecond);

static void BM_FrameBusyWriter(benchmark::State& state)
{
	eVazeze m;
	for(size_t i = 0; i < sizeof(busy_writer); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), busy_writer[i]);
	m.CPU()->pc = 0x8000;
	for(auto _ : state)
		m.Update();
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameBusyWriter)->Unit(benchmark::kMicrosecond);

// Arg: 0 the service menu, 1 the busy writer.
static void BM_FrameAtPace(benchmark::State& state)
{
	eVazeze m;
	if(state.range(0))
	{
		for(size_t i = 0; i < sizeof(busy_writer); ++i)
			m.Memory()->WriteByte(word(0x8000 + i), busy_writer[i]);
		m.CPU()->pc = 0x8000;
	}
	for(int i = 0; i < 50; ++i)
		m.Update();
	for(auto _ : state)
	{
		m.Update();
		state.PauseTiming();
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameAtPace)->Arg(0)->Arg(1)->Iterations(250)->Unit(benchmark::kMicrosecond);

static void BM_ConvertScreen(benchmark::State& state)
{
	std::vector<byte> src(320 * 240);
	for(size_t i = 0; i < src.size(); ++i)
		src[i] = byte((i / 7) & 15);
	std::vector<dword> ui(320 * 240, state.range(0) ? 0x01202020 : 0);
	std::vector<word> dst(320 * 240);
	for(auto _ : state)
	{
		xPlatform::ConvertScreen(src.data(), state.range(0) ? ui.data() : nullptr, dst.data(), 640);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Args: rows of the picture that change every frame; whether the menu layer lies over it.
static void BM_ScreenConverter(benchmark::State& state)
{
	std::vector<byte> src(320 * 240);
	for(size_t i = 0; i < src.size(); ++i)
		src[i] = byte((i / 7) & 15);
	std::vector<dword> ui(320 * 240, 0);
	for(int y = 8; y < 116; ++y)
		for(int x = 8; x < 138; ++x)
			ui[size_t(y) * 320 + x] = 0x01202020;
	std::vector<word> dst(320 * 240);
	auto converter = std::make_unique<xPlatform::eScreenConverter>();
	const int rows = int(state.range(0));
	const dword* layer = state.range(1) ? ui.data() : nullptr;
	converter->Convert(src.data(), layer, dst.data(), 640);
	byte n = 0;
	for(auto _ : state)
	{
		++n;
		for(int y = 0; y < rows; ++y)
			src[size_t(100 + y) % 240 * 320 + 160] = n & 15;
		benchmark::DoNotOptimize(converter->Convert(src.data(), layer, dst.data(), 640));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenConverter)->ArgsProduct({{0, 8, 240}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The converter following the ULA while a tape's stripes move through the border every frame
// (a border change every `range(0)` T-states), without and with a status bar over the
// bottom rows.
static void BM_ScreenConverterUla(benchmark::State& state)
{
	eMemory memory;
	eUla ula(&memory);
	ula.Init();
	byte* page = memory.PagePtr(RAM_5);
	for(int i = 0; i < eUla::SCREEN_BYTES; ++i)
		page[i] = byte(i * 37 + (i >> 5));
	std::vector<dword> ui(320 * 240, 0);
	std::vector<dword> row_writes(240, 1);
	for(int y = 226; y < 240; ++y)
		for(int x = 0; x < 320; ++x)
			ui[size_t(y) * 320 + x] = x % 9 == 3 ? 0x08FFFFFF : 0x02101010;
	const dword* layer = state.range(1) ? ui.data() : nullptr;
	std::vector<word> dst(320 * 240);
	auto converter = std::make_unique<xPlatform::eScreenConverter>();
	const int step = int(state.range(0));
	int phase = 0;
	for(auto _ : state)
	{
		byte colour = 1;
		for(int t = phase; t < 71680; t += step, colour ^= 7)
			ula.PortWrite(0x00FE, colour, t);
		phase = (phase + 331) % step;
		ula.FrameUpdate();
		benchmark::DoNotOptimize(converter->Convert(ula, layer, dst.data(), 640, row_writes.data()));
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenConverterUla)->ArgsProduct({{1280, 2168}, {0, 1}})->Unit(benchmark::kMicrosecond);
