// The tape recorder: opening tapes and producing their pulses, and loading a real
// 48K program (munchkin.tap from the shared test data, with the ROMs in res/rom) on the
// whole machine, timed in host milliseconds from the start of the tape to the program's
// first frame, with fast loading and at real tape speed; and the same for the custom
// loaders of the compatibility tapes, from the start of the tape to its last block read.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "machine/KeyboardMatrix.h"
#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tape/TzxImage.h"
#include "tape/PulseSource.h"
#include "tape/PulseStream.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/SampleImages.h"
#include "z80/Z80.h"

namespace
{
using xTest::eBytes;

// Opening a TAP of `range(0)` MB (data blocks of 13000 bytes): the file is kept and its
// blocks are listed; no pulse is made. The time per byte should not grow with the size.
void BM_OpenTap(benchmark::State& state)
{
	eBytes tap;
	for(dword seed = 1; tap.size() < size_t(state.range(0)) * 1000000; ++seed)
		xTest::Append(tap, xTest::TapEntry(xTest::RomBlock(0xFF, xTest::Noise(13000, seed))));
	for(auto _ : state)
	{
		eTape tape(nullptr);
		if(!tape.Open("tap", tap.data(), tap.size()))
			return state.SkipWithError("the image did not open");
		benchmark::DoNotOptimize(tape.BlockCount());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * tap.size()));
}
BENCHMARK(BM_OpenTap)->ArgName("MB")->Arg(1)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

// Opening the large TZX of the samples (8.5 million pulses when played).
void BM_OpenLargeTzx(benchmark::State& state)
{
	const eBytes image = xTest::LargeTzx();
	for(auto _ : state)
	{
		eTape tape(nullptr);
		if(!tape.Open("tzx", image.data(), image.size()))
			return state.SkipWithError("the image did not open");
		benchmark::DoNotOptimize(tape.BlockCount());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * image.size()));
}
BENCHMARK(BM_OpenLargeTzx)->Unit(benchmark::kMillisecond);

// Producing every pulse of the large TZX, as playing it does piece by piece.
void BM_PulsesOfLargeTzx(benchmark::State& state)
{
	const eBytes image = xTest::LargeTzx();
	xTape::eTapeImage tape;
	if(!xTape::ParseTzx(tape, image.data(), image.size(), nullptr))
		return state.SkipWithError("the image did not parse");
	size_t pulses = 0;
	for(auto _ : state)
	{
		xTape::ePulseSource source(tape, 0);
		xTape::ePulseStream stream;
		pulses = 0;
		while(!source.Done())
		{
			source.Fill(stream, 65536);
			pulses += stream.Size();
			stream.Drop(stream.Size());
		}
	}
	state.counters["pulses"] = double(pulses);
	state.SetItemsProcessed(int64_t(state.iterations() * pulses));
}
BENCHMARK(BM_PulsesOfLargeTzx)->Unit(benchmark::kMillisecond);

std::string ReadMedia(const std::string& name)
{
	std::ifstream file(xTest::TestDataDir() + "/media/" + name, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
std::string ReadMunchkin()
{
	return ReadMedia("munchkin.tap");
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

// A 48K machine in 48K BASIC with the tape `image` inserted, stopped, and LOAD "" typed.
std::unique_ptr<eVazeze> TypedLoad(const char* type, const std::string& image)
{
	auto m = std::make_unique<eVazeze>();
	m->Mode48k(true);
	m->Reset();
	for(int i = 0; i < 150; ++i)
		m->Update();
	m->Device<eTape>(DEVICE_TAPE)->Open(type, image.data(), image.size());
	Press(*m, 'J');
	Press(*m, 'P', true);
	Press(*m, 'P', true);
	Press(*m, 'e');
	return m;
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
		const std::unique_ptr<eVazeze> m = TypedLoad("tap", tap);
		eTape* tape = m->Device<eTape>(DEVICE_TAPE);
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

const char* const custom_loaders[] = {"47loader-bidi", "47loader-countdown", "47loader-linear", "47loader-reverse",
	"47loader-rle", "47loader-simple", "47loader-squares"};

// 48K BASIC, LOAD "" typed; then, timed, the tape from its start until no more than its
// last pause is left to play (or it stopped): the loader has read every block.
void BM_LoadCustomLoader(benchmark::State& state)
{
	const std::string name = custom_loaders[state.range(0)];
	const bool fast = state.range(1);
	const std::string tzx = ReadMedia(std::string("compat/") + name + ".tzx");
	if(tzx.empty())
		return state.SkipWithError((name + ".tzx not found (set ZORVEXA_TESTDATA)").c_str());
	state.SetLabel(name);
	int frames = 0;
	for(auto _ : state)
	{
		const std::unique_ptr<eVazeze> m = TypedLoad("tzx", tzx);
		eTape* tape = m->Device<eTape>(DEVICE_TAPE);
		const auto start = std::chrono::steady_clock::now();
		m->CPU()->step_hook = fast ? FastTapeEmul : nullptr;
		tape->Start();
		for(frames = 0; frames < 20000 && tape->Started() && tape->PlayEnd() - tape->PlayPos() > 3; ++frames)
			m->Update();
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		if(frames >= 20000)
			return state.SkipWithError("the tape did not play to its end");
	}
	state.counters["frames"] = frames;
}
BENCHMARK(BM_LoadCustomLoader)
	->ArgNames({"tape", "fast"})
	->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 0}})
	->UseManualTime()
	->Unit(benchmark::kMillisecond)
	->Iterations(3);
} // namespace
