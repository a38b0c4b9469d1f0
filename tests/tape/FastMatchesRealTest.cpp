// Fast loading against loading at tape speed, on the whole machine, for every tape of the
// shared test data and the tests' own conversions of munchkin, each started both ways a
// user starts a tape: LOAD "" typed in 48K BASIC, and the auto-play macro through the 128K
// editor's Tape Loader (the "128k" start). Both loads must leave the program the same memory,
// registers and picture when it starts.
//
// When a program starts: the tape has stopped (by itself, or, when the program no longer
// reads it, by the test once no pulse is left to play), and the processor then fetches its
// first instruction from RAM. Loading at tape speed reaches that point later, so what
// counts time is allowed to differ: R, the frame counter FRAMES, and what interrupts and
// calls left below the stack pointers of the ROM and of the loader, which were pushed at
// other points of the code, and the 128K editor's keypad scan count at 5B89, which its
// interrupt routine steps every other frame. Everything else in RAM (the screen and the RAM pages not
// paged in included), every other register, the paging and the border must be the same.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "board/Memory.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "tape/FastTapeEmul.h"
#include "tape/Tape.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/FormatLoad.h"
#include "tests/tape/LoadDriver.h"
#include "tests/tape/MixedStyleTape.h"
#include "tests/tape/Reencode.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr int LOAD_LIMIT = 30000; // frames: the longest tape takes some 11,000 at tape speed
constexpr int START_LIMIT = 600;
constexpr int KEY_AFTER = 50; // frames after the tape stopped: ENTER for a PAUSE 0
constexpr int RAM_PAGES = 8;

struct eState
{
	bool started = false; // the program's first fetch from RAM was seen
	int frames = 0;		  // from the start of the tape to that point
	std::vector<byte> ram; // 4000-FFFF as the processor sees it
	std::vector<std::vector<byte>> other_pages; // the RAM pages not paged in (empty: paged in)
	int paging[4] = {};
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
	const eMemory& memory = *cpu->memory;
	s.ram.clear();
	for(int a = 0x4000; a < 0x10000; ++a)
		s.ram.push_back(memory.ReadByte(word(a)));
	s.other_pages.assign(RAM_PAGES, {});
	for(int slot = 0; slot < 4; ++slot)
		s.paging[slot] = memory.Page(slot);
	for(int n = 0; n < RAM_PAGES; ++n)
	{
		const int page = RAM_0 + n;
		if(page != s.paging[1] && page != s.paging[2] && page != s.paging[3])
			s.other_pages[size_t(n)].assign(memory.PagePtr(page), memory.PagePtr(page) + eMemory::PAGE_SIZE);
	}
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

// From a tape just started, fast or not, runs to the program's start.
eState RunToProgram(xTools::eHeadless& h, eTape* tape, bool fast)
{
	eState s;
	xZ80::eZ80* cpu = h.Machine().CPU();
	watch = eWatch{&s, tape, fast};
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
		return s.started || !tape->Started();
	}, 300);
	if(tape->Started())
		tape->Stop(); // the program no longer reads the tape: its last pause needs no playing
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

// LOAD "" typed in 48K BASIC.
eState LoadIn48kBasic(const std::string& type, const eBytes& image, bool fast)
{
	eLoadDriver d;
	EXPECT_TRUE(d.StartLoading(type.c_str(), image, fast));
	return RunToProgram(d.Headless(), d.Tape(), fast);
}

// Opened as the file browser opens it, with auto-play and the tape start at "128k": the
// macro chooses Tape Loader in the 128K editor and starts the tape, fast when the option
// says so.
eState LoadThroughTapeLoader(const std::string& type, const eBytes& image, bool fast)
{
	eOptionValue fast_tape("fast tape", fast ? "on" : "off");
	eOptionValue start("tape start", "128k");
	xTools::eHeadless h;
	eTape* tape = h.Machine().Device<eTape>(DEVICE_TAPE);
	EXPECT_TRUE(h.Handler().OpenFile(("tape." + type).c_str(), image.data(), image.size()));
	EXPECT_TRUE(h.RunUntil([&] { return !h.Handler().Macro(); }, 200));
	EXPECT_TRUE(tape->Started());
	EXPECT_EQ(h.Machine().CPU()->step_hook == FastTapeEmul, fast);
	return RunToProgram(h, tape, fast);
}

// Whether a difference at `address` is one that time may make (see the top of the file).
bool TimeMayChange(const eState& a, const eState& b, int address)
{
	constexpr int FRAMES = 0x5C78;
	constexpr int KEYPAD_COUNT = 0x5B89;
	if((address >= FRAMES && address < FRAMES + 3) || address == KEYPAD_COUNT)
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

enum class eStart
{
	BASIC_48K,
	TAPE_LOADER,
};

// A tape of the shared test data, a conversion of munchkin.tap, or a tape the test builds,
// and how it is started.
struct eTapeCase
{
	const char* file;			 // under the test data, or the name of the built tape
	std::optional<eFormat> plain; // munchkin written as TZX or CSW by the load tests
	std::optional<eConversion> conversion;
	eStart start;
	eBytes (*built)() = nullptr; // the TZX image of a tape the test builds
	std::optional<eEncoding> encoding = {}; // the file's data blocks written in another TZX encoding
};

void PrintTo(const eTapeCase& c, std::ostream* out)
{
	*out << c.file << (c.plain || c.conversion || c.encoding ? " converted" : "") << (c.start == eStart::BASIC_48K ? ", 48K BASIC" : ", Tape Loader");
}

// "munchkin_tap_48k", "munchkin_to_csw_tzx_128k".
std::string CaseName(const testing::TestParamInfo<eTapeCase>& info)
{
	const eTapeCase& c = info.param;
	std::string name = std::string(c.file).substr(std::string(c.file).rfind('/') + 1);
	if(c.plain)
		name = "munchkin_to_" + std::string(FormatName(*c.plain));
	else if(c.conversion)
		name = "munchkin_to_" + std::string(ConversionName(*c.conversion));
	else if(c.encoding)
		name += std::string("_as_") + EncodingName(*c.encoding);
	for(char& ch : name)
		ch = std::isalnum(byte(ch)) ? ch : '_';
	return name + (c.start == eStart::BASIC_48K ? "_48k" : "_128k");
}

// The image and its type; false when the file is missing.
bool Image(const eTapeCase& c, std::string* type, eBytes* image)
{
	if(c.built)
	{
		*type = "tzx";
		*image = c.built();
		return true;
	}
	const std::string path = TestDataFile(c.file);
	std::string data;
	if(path.empty() || !ReadFile(path, &data))
		return false;
	const std::string name = c.file;
	*type = name.substr(name.size() - 3);
	*image = eBytes(data.begin(), data.end());
	if(c.plain)
	{
		std::vector<eBytes> blocks;
		*type = FormatName(*c.plain);
		*image = MunchkinImage(path, *c.plain, &blocks);
	}
	else if(c.conversion)
	{
		*type = *c.conversion == eConversion::PZX ? "pzx" : "tzx";
		*image = Convert(*image, *c.conversion);
	}
	else if(c.encoding)
	{
		*image = Reencode(*type, *image, *c.encoding);
		*type = "tzx";
	}
	return true;
}

std::vector<eTapeCase> TapeCases()
{
	std::vector<eTapeCase> cases;
	const char* files[] = {"media/munchkin.tap", "media/tiny-game.tap", "media/compat/47loader-bidi.tzx",
		"media/compat/47loader-countdown.tzx", "media/compat/47loader-linear.tzx", "media/compat/47loader-reverse.tzx",
		"media/compat/47loader-rle.tzx", "media/compat/47loader-simple.tzx", "media/compat/47loader-squares.tzx",
		"media/compat/dogmole.tzx"};
	const char* munchkin = "media/munchkin.tap";
	for(eStart start : {eStart::BASIC_48K, eStart::TAPE_LOADER})
	{
		for(const char* f : files)
			cases.push_back({f, {}, {}, start});
		for(eFormat format : {eFormat::TZX, eFormat::CSW})
			cases.push_back({munchkin, format, {}, start});
		for(eConversion c : {eConversion::GENERAL_TZX, eConversion::CSW_TZX, eConversion::ZRLE_TZX, eConversion::PZX})
			cases.push_back({munchkin, {}, c, start});
	}
	for(eStart start : {eStart::BASIC_48K, eStart::TAPE_LOADER})
		cases.push_back({"mixed-style", {}, {}, start, MixedStyleTape});
	// 128K software: its paging code needs 128 BASIC, so it is started the 128K way only.
	cases.push_back({"media/compat/rainbow-128.tzx", {}, {}, eStart::TAPE_LOADER});
	// Every tape with its data blocks in the turbo, pure and mixed encodings, started once.
	for(eEncoding e : {eEncoding::TURBO, eEncoding::PURE, eEncoding::MIXED})
	{
		for(const char* f : files)
		{
			cases.push_back({f, {}, {}, eStart::BASIC_48K, nullptr, e});
		}
		cases.push_back({"media/compat/rainbow-128.tzx", {}, {}, eStart::TAPE_LOADER, nullptr, e});
	}
	return cases;
}

template<class T> void ExpectSame(const char* what, const T& fast, const T& real, const std::string& name)
{
	EXPECT_EQ(fast, real) << name << ": " << what;
}
} // namespace

class FastMatchesReal : public testing::TestWithParam<eTapeCase>
{
};

TEST_P(FastMatchesReal, TheProgramStartsWithTheSameMemoryRegistersAndPicture)
{
	const eTapeCase& c = GetParam();
	const std::string name = CaseName({c, 0});
	std::string type;
	eBytes image;
	if(!Image(c, &type, &image))
		GTEST_SKIP() << "no " << c.file << " in the shared test data under " << TestDataDir();
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const auto load = c.start == eStart::BASIC_48K ? LoadIn48kBasic : LoadThroughTapeLoader;
	const eState real = load(type, image, false);
	const eState fast = load(type, image, true);
	std::printf("%s: loaded in %d frames at tape speed, %d with fast loading\n", name.c_str(), real.frames, fast.frames);
	ASSERT_EQ(fast.started, real.started) << name << ": a program started after one load only";
	ExpectSame("pc", fast.pc, real.pc, name);
	ExpectSame("sp", fast.sp, real.sp, name);
	ExpectSame("af", fast.af, real.af, name);
	ExpectSame("bc", fast.bc, real.bc, name);
	ExpectSame("de", fast.de, real.de, name);
	ExpectSame("hl", fast.hl, real.hl, name);
	ExpectSame("ix", fast.ix, real.ix, name);
	ExpectSame("iy", fast.iy, real.iy, name);
	ExpectSame("bc'", fast.alt_bc, real.alt_bc, name);
	ExpectSame("de'", fast.alt_de, real.alt_de, name);
	ExpectSame("hl'", fast.alt_hl, real.alt_hl, name);
	ExpectSame("i", fast.i, real.i, name);
	ExpectSame("iff1", fast.iff1, real.iff1, name);
	ExpectSame("im", fast.im, real.im, name);
	ExpectSame("border", fast.border, real.border, name);
	for(int slot = 0; slot < 4; ++slot)
		ExpectSame("page", fast.paging[slot], real.paging[slot], name + " slot " + std::to_string(slot));
	int differences = 0;
	for(int a = 0x4000; a < 0x10000; ++a)
	{
		const byte f = fast.ram[size_t(a - 0x4000)], r = real.ram[size_t(a - 0x4000)];
		if(f != r && !TimeMayChange(fast, real, a) && ++differences <= 20)
			ADD_FAILURE() << name << ": " << std::hex << a << " holds " << int(f) << " after fast loading, " << int(r)
						  << " after loading at tape speed";
	}
	for(size_t n = 0; n < fast.other_pages.size() && n < real.other_pages.size(); ++n)
	{
		const std::vector<byte>&f = fast.other_pages[n], &r = real.other_pages[n];
		ASSERT_EQ(f.size(), r.size());
		for(size_t a = 0; a < f.size(); ++a)
		{
			if(f[a] != r[a] && ++differences <= 20)
				ADD_FAILURE() << name << ": RAM page " << n << " offset " << std::hex << a << " holds " << int(f[a])
							  << " after fast loading, " << int(r[a]) << " after loading at tape speed";
		}
	}
	EXPECT_EQ(differences, 0) << name;
}

INSTANTIATE_TEST_SUITE_P(Tapes, FastMatchesReal, testing::ValuesIn(TapeCases()), CaseName);
