// The tape recorder: parsing a large TZX image into its pulse stream, and loading a real
// 48K program (munchkin.tap from the shared test data, with the ROMs in res/rom) on the
// whole machine, timed in host milliseconds from the start of the tape to the program's
// first frame, with fast loading and at real tape speed.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "machine/KeyboardMatrix.h"
#include "machine/Memory.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tape/TzxImage.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"
#include "z80/Z80.h"

namespace
{
using xTest::eBytes;

// Sixteen 32 KiB blocks of varied bytes at standard speed, a turbo block and a looped tone
// in between: about 8.5 million pulses.
eBytes LargeTzx()
{
	xTest::eTzx tzx;
	dword seed = 12345;
	for(int b = 0; b < 16; ++b)
	{
		eBytes data(32768);
		for(byte& v : data)
			v = byte((seed = seed * 1103515245 + 12345) >> 16);
		tzx.Standard(data);
		if(b % 4 == 3)
			tzx.LoopStart(20).Tone(2168, 100).Pulses({667, 735}).LoopEnd();
	}
	tzx.Block(0x11, {{2000, 2}, {600, 2}, {700, 2}, {600, 2}, {1200, 2}, {3000, 2}, {8, 1}, {1000, 2}, {4096, 3}}, eBytes(4096, 0x5A));
	return tzx.bytes;
}

void BM_ParseLargeTzx(benchmark::State& state)
{
	const eBytes image = LargeTzx();
	xTape::ePulseStream stream;
	for(auto _ : state)
	{
		stream.Clear();
		if(!xTape::ParseTzx(stream, image.data(), image.size(), nullptr))
			return state.SkipWithError("the image did not parse");
		benchmark::DoNotOptimize(stream.Data());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * image.size()));
	state.counters["pulses"] = double(stream.Size());
}
BENCHMARK(BM_ParseLargeTzx)->Unit(benchmark::kMillisecond);

std::string ReadMunchkin()
{
	std::ifstream file(xTest::TestDataDir() + "/media/munchkin.tap", std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Holds a key for four frames, then lets it go for four.
void Press(eVazeze& m, char key, bool symbol = false)
{
	eKeyboard* k = m.Device<eKeyboard>(DEVICE_KEYBOARD);
	k->OnKey(key, true, false, false, symbol);
	for(int i = 0; i < 4; ++i)
		m.Update();
	k->OnKey(key, false, false, false, false);
	for(int i = 0; i < 4; ++i)
		m.Update();
}

// 48K BASIC, LOAD "" typed; then, timed, the tape from its start until the frame in which
// the game's code runs (a key answers the loader's PAUSE 0 once the tape has ended).
void BM_LoadMunchkin(benchmark::State& state)
{
	const bool fast = state.range(0);
	const std::string tap = ReadMunchkin();
	if(tap.empty())
		return state.SkipWithError("munchkin.tap not found (set ZORVEXA_TESTDATA)");
	constexpr word CODE_START = 25124, CODE_END = CODE_START + 28030;
	int frames = 0;
	for(auto _ : state)
	{
		auto m = std::make_unique<eVazeze>();
		m->Mode48k(true);
		m->Reset();
		for(int i = 0; i < 150; ++i)
			m->Update();
		eTape* tape = m->Device<eTape>(DEVICE_TAPE);
		tape->Open("tap", tap.data(), tap.size());
		Press(*m, 'J');
		Press(*m, 'P', true);
		Press(*m, 'P', true);
		Press(*m, 'e');
		const auto start = std::chrono::steady_clock::now();
		m->CPU()->step_hook = fast ? FastTapeEmul : nullptr;
		tape->Start();
		frames = 0;
		for(; frames < 20000 && tape->Started(); ++frames)
			m->Update();
		Press(*m, 'e');
		frames += 8;
		for(; frames < 21000 && (m->CPU()->pc < CODE_START || m->CPU()->pc >= CODE_END); ++frames)
			m->Update();
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		if(frames >= 21000)
			return state.SkipWithError("the game did not start");
	}
	state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadMunchkin)->ArgName("fast")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
