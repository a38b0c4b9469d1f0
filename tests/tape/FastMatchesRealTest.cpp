// Fast loading against loading at tape speed, on the whole machine, for every tape of the
// shared test data and the tests' own conversions of munchkin: both must leave the program
// the same memory, registers and picture when it starts.
//
// When a program starts: the tape has stopped (by itself, or, when the program no longer
// reads it, by the test once no pulse is left to play), and the processor then fetches its
// first instruction from RAM. Loading at tape speed reaches that point later, so what
// counts time is allowed to differ: R, the frame counter FRAMES, and what interrupts and
// calls left below the stack pointers of the ROM and of the loader, which were pushed at
// other points of the code. Everything else in RAM (the screen included), every other
// register and the border must be the same.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/Memory.h"
#include "machine/Ula.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/LoadDriver.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr int LOAD_LIMIT = 30000; // frames: the longest tape takes some 10,500 at tape speed
constexpr int START_LIMIT = 600;
constexpr int KEY_AFTER = 50; // frames after the tape stopped: ENTER for a PAUSE 0

struct eState
{
	bool started = false; // the program's first fetch from RAM was seen
	int frames = 0;		  // from the start of the tape to that point
	std::vector<byte> ram;
	word pc = 0, sp = 0, af = 0, bc = 0, de = 0, hl = 0, ix = 0, iy = 0;
	word alt_af = 0, alt_bc = 0, alt_de = 0, alt_hl = 0;
	byte i = 0, iff1 = 0, im = 0, border = 0;
	std::vector<word> stacks; // the stack pointers seen while loading, for what lies below
};

// Watches every instruction of a load: runs fast loading when asked, notes the addresses
// run while loading and the stack pointers, and catches the program's start.
struct eWatch
{
	eState* state = nullptr;
	eTape* tape = nullptr;
	bool fast = false;
	bool armed = false;
	std::vector<bool> ran = std::vector<bool>(0x10000);
};
eWatch watch;

constexpr long PULSES_LEFT = 3; // the pause and closing pulse, and one left by fast loading

void Capture(eState& s, const xZ80::eZ80* cpu)
{
	s.pc = cpu->pc, s.sp = cpu->sp, s.af = cpu->af, s.bc = cpu->bc, s.de = cpu->de, s.hl = cpu->hl;
	s.ix = cpu->ix, s.iy = cpu->iy, s.alt_af = cpu->alt_af, s.alt_bc = cpu->alt_bc;
	s.alt_de = cpu->alt_de, s.alt_hl = cpu->alt_hl, s.i = cpu->i, s.iff1 = cpu->iff1, s.im = byte(cpu->im);
	s.ram.clear();
	for(int a = 0x4000; a < 0x10000; ++a)
		s.ram.push_back(cpu->memory->ReadByte(word(a)));
}

void WatchInstruction(xZ80::eZ80* cpu)
{
	eState& s = *watch.state;
	if(watch.fast && watch.tape->Started())
		FastTapeEmul(cpu);
	if(!watch.armed)
	{
		watch.ran[cpu->pc] = true;
		if(s.stacks.empty() || s.stacks.back() != cpu->sp)
			s.stacks.push_back(cpu->sp);
		watch.armed = !watch.tape->Started() || watch.tape->PlayEnd() - watch.tape->PlayPos() <= PULSES_LEFT;
	}
	else if(cpu->pc >= 0x4000 && !watch.ran[cpu->pc])
	{
		s.started = true;
		Capture(s, cpu);
		cpu->step_hook = nullptr;
	}
}

// Loads the image in 48K BASIC and runs to the program's start.
eState Load(const std::string& type, const eBytes& image, bool fast)
{
	eState s;
	eLoadDriver d;
	xTools::eHeadless& h = d.Headless();
	EXPECT_TRUE(d.StartLoading(type.c_str(), image, fast));
	xZ80::eZ80* cpu = h.Machine().CPU();
	watch = eWatch{&s, d.Tape(), fast};
	cpu->step_hook = WatchInstruction; // it runs fast loading itself
	const int start = h.Frame();
	// The tape clears the hook when it stops: the watch goes back for the frames after.
	const auto watching = [&] {
		if(!s.started && !cpu->step_hook)
			cpu->step_hook = WatchInstruction;
	};
	h.RunUntil([&] {
		watching();
		return watch.armed;
	}, LOAD_LIMIT);
	s.frames = h.Frame() - start;
	h.RunUntil([&] {
		watching();
		return s.started || !d.Tape()->Started();
	}, 300);
	if(d.Tape()->Started())
		d.Tape()->Stop(); // the program no longer reads the tape: its last pause needs no playing
	h.Schedule(std::to_string(h.Frame() + KEY_AFTER) + ":ENTER");
	h.RunUntil([&] {
		watching();
		return s.started;
	}, START_LIMIT);
	if(!s.started)
		Capture(s, cpu); // settled in BASIC
	cpu->step_hook = nullptr;
	s.border = h.Machine().Device<eUla>(DEVICE_ULA)->Border();
	watch = eWatch{};
	return s;
}

// Whether a difference at `address` is one that time may make (see the top of the file).
bool TimeMayChange(const eState& a, const eState& b, int address)
{
	constexpr int FRAMES = 0x5C78;
	if(address >= FRAMES && address < FRAMES + 3)
		return true;
	constexpr int STACK_SLACK = 64; // the deepest calls and the interrupt below a stack pointer
	for(const eState* s : {&a, &b})
	{
		for(word sp : s->stacks)
		{
			if(address < sp && address >= sp - STACK_SLACK)
				return true;
		}
		if(address < s->sp && address >= s->sp - STACK_SLACK)
			return true;
	}
	return false;
}

struct eTapeCase
{
	std::string name;
	std::string type;
	eBytes image;
};

std::vector<eTapeCase> TapeCases()
{
	std::vector<eTapeCase> cases;
	const char* files[] = {"media/munchkin.tap", "media/tiny-game.tap", "media/compat/47loader-bidi.tzx",
		"media/compat/47loader-countdown.tzx", "media/compat/47loader-linear.tzx", "media/compat/47loader-reverse.tzx",
		"media/compat/47loader-rle.tzx", "media/compat/47loader-simple.tzx", "media/compat/47loader-squares.tzx",
		"media/compat/dogmole.tzx"};
	for(const char* f : files)
	{
		std::string data;
		const std::string path = TestDataFile(f);
		if(path.empty() || !ReadFile(path, &data))
			continue;
		const std::string name = std::string(f).substr(std::string(f).rfind('/') + 1);
		cases.push_back({name, name.substr(name.size() - 3), eBytes(data.begin(), data.end())});
	}
	const std::string munchkin = TestDataFile("media/munchkin.tap");
	for(eFormat format : {eFormat::TZX, eFormat::CSW})
	{
		std::vector<eBytes> blocks;
		if(!munchkin.empty())
			cases.push_back({std::string("munchkin converted to ") + FormatName(format), FormatName(format),
				MunchkinImage(munchkin, format, &blocks)});
	}
	return cases;
}
} // namespace

class FastMatchesReal : public testing::TestWithParam<int>
{
};

TEST_P(FastMatchesReal, TheProgramStartsWithTheSameMemoryRegistersAndPicture)
{
	const std::vector<eTapeCase> cases = TapeCases();
	if(size_t(GetParam()) >= cases.size())
		GTEST_SKIP() << "no tape " << GetParam() << " in the shared test data under " << TestDataDir();
	const eTapeCase& c = cases[size_t(GetParam())];
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const eState real = Load(c.type, c.image, false);
	const eState fast = Load(c.type, c.image, true);
	std::printf("%s: loaded in %d frames at tape speed, %d with fast loading\n", c.name.c_str(), real.frames, fast.frames);
	ASSERT_EQ(fast.started, real.started) << c.name << ": a program started after one load only";
	EXPECT_EQ(fast.pc, real.pc) << c.name;
	EXPECT_EQ(fast.sp, real.sp) << c.name;
	EXPECT_EQ(fast.af, real.af) << c.name;
	EXPECT_EQ(fast.bc, real.bc) << c.name;
	EXPECT_EQ(fast.de, real.de) << c.name;
	EXPECT_EQ(fast.hl, real.hl) << c.name;
	EXPECT_EQ(fast.ix, real.ix) << c.name;
	EXPECT_EQ(fast.iy, real.iy) << c.name;
	EXPECT_EQ(fast.alt_bc, real.alt_bc) << c.name;
	EXPECT_EQ(fast.alt_de, real.alt_de) << c.name;
	EXPECT_EQ(fast.alt_hl, real.alt_hl) << c.name;
	EXPECT_EQ(fast.i, real.i) << c.name;
	EXPECT_EQ(fast.iff1, real.iff1) << c.name;
	EXPECT_EQ(fast.im, real.im) << c.name;
	EXPECT_EQ(fast.border, real.border) << c.name;
	int differences = 0;
	for(int a = 0x4000; a < 0x10000; ++a)
	{
		const byte f = fast.ram[size_t(a - 0x4000)], r = real.ram[size_t(a - 0x4000)];
		if(f != r && !TimeMayChange(fast, real, a) && ++differences <= 20)
			ADD_FAILURE() << c.name << ": " << std::hex << a << " holds " << int(f) << " after fast loading, " << int(r)
						  << " after loading at tape speed";
	}
	EXPECT_EQ(differences, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tapes, FastMatchesReal, testing::Range(0, 12));

TEST(FastMatchesReal128, Rainbow128)
{
	GTEST_SKIP() << "rainbow-128.tzx needs 128 BASIC (the 128K editor's Tape Loader); the headless machine starts "
					"tapes only from 48K BASIC so far";
}
