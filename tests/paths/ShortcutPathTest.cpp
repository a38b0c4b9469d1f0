// The sound chip's leaps and the ULA's redraw of changed paper only, against the chip run tick
// by tick and every character drawn every frame: two whole machines run the same program,
// one on the shortcuts and one on the reference paths, and every frame must give the same
// samples of every sound source, the same picture and the same chip state. The programs: a
// tune on three tones with noise and envelope (on the AY and on the YM), a beeper loop, the
// service menu used and reset, a writer of both screen pages that switches the page shown
// and the border, with a snapshot load, and munchkin's title.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/Memory.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "snapshot/Snapshot.h"
#include "sound/Ay.h"
#include "tests/snapshot/SnapshotKit.h"
#include "tests/support/RomRoot.h"
#include "tests/support/SoundPrograms.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/KeySequence.h"
#include "tools/runner/ScreenText.h"
#include "z80/Z80.h"

namespace
{
constexpr int FRAMES = 500;

// At 8000h, interrupts off: registers from the table at the end, then for ever: tone A's
// period from a counter E, the noise period from E / 4, every 64 rounds a new envelope shape
// (8-15, which restarts the envelope), and a wait of E x 16 T-states, so the writes fall at
// every kind of moment. Tones on A, B and C, noise on B, C on a fast triangle envelope.
const std::vector<byte> AY_TUNE = {
	0xF3, 0x21, 0x4E, 0x80,									// DI; LD HL,regs
	0x7E, 0x23, 0xFE, 0xFF, 0x28, 0x0D,						// set: LD A,(HL); INC HL; CP FFh; JR Z,play
	0x01, 0xFD, 0xFF, 0xED, 0x79,							// LD BC,FFFDh; OUT (C),A
	0x7E, 0x23, 0x06, 0xBF, 0xED, 0x79, 0x18, 0xED,			// LD A,(HL); INC HL; LD B,BFh; OUT (C),A; JR set
	0x1C, 0x01, 0xFD, 0xFF, 0xAF, 0xED, 0x79,				// play: INC E; select R0
	0x06, 0xBF, 0x7B, 0xF6, 0x40, 0xED, 0x79,				// R0 = E OR 40h
	0x06, 0xFF, 0x3E, 0x06, 0xED, 0x79,						// select R6
	0x06, 0xBF, 0x7B, 0x0F, 0x0F, 0xED, 0x79,				// R6 = E rotated right twice
	0x7B, 0xE6, 0x3F, 0x20, 0x11,							// LD A,E; AND 3Fh; JR NZ,wait
	0x06, 0xFF, 0x3E, 0x0D, 0xED, 0x79,						// select R13
	0x06, 0xBF, 0x7B, 0x0F, 0x0F, 0x0F, 0x0F, 0xF6, 0x08, 0xED, 0x79, // R13 = (E >> 4) OR 8
	0x53, 0x15, 0x20, 0xFD, 0x18, 0xC9,						// wait: LD D,E; DEC D; JR NZ,$-1; JR play
	0x00, 0xFD, 0x01, 0x00, 0x02, 0x7E, 0x03, 0x01, 0x04, 0x3F, 0x05, 0x00, 0x06, 0x05, // regs
	0x07, 0x28, 0x08, 0x0F, 0x09, 0x0C, 0x0A, 0x10, 0x0B, 0x08, 0x0C, 0x00, 0x0D, 0x0E, 0xFF};

// At 8000h, interrupts off: RAM 7 at C000h, then for ever a counter A into every byte of the
// normal screen (4000h-5AFFh) and its complement into the shadow screen (C000h-DAFFh), the
// border (and the beeper) from A after every byte, and the screen shown switched through port
// 7FFD bit 3 after every 256 bytes. Every attribute value passes, flashing ones too.
const std::vector<byte> SCREEN_WRITER = {
	0xF3, 0x1E, 0x17, 0x7B, 0x01, 0xFD, 0x7F, 0xED, 0x79,	// DI; LD E,17h; LD A,E; LD BC,7FFDh; OUT (C),A
	0x21, 0x00, 0x40,										// outer: LD HL,4000h
	0x3C, 0x77, 0xCB, 0xFC, 0x2F, 0x77, 0x2F, 0xCB, 0xBC, 0x23, // fill: INC A; LD (HL),A; SET 7,H; CPL; LD (HL),A; CPL; RES 7,H; INC HL
	0xD3, 0xFE, 0x57, 0x7D, 0xB7, 0x20, 0x09,				// OUT (FEh),A; LD D,A; LD A,L; OR A; JR NZ,same
	0x7B, 0xEE, 0x08, 0x5F, 0x01, 0xFD, 0x7F, 0xED, 0x79,	// LD A,E; XOR 08h; LD E,A; LD BC,7FFDh; OUT (C),A
	0x7C, 0xFE, 0x5B, 0x7A, 0x20, 0xE0, 0x18, 0xDB};		// same: LD A,H; CP 5Bh; LD A,D; JR NZ,fill; JR outer

// What a frame gave: every sound source's samples (the mix last), the picture and the
// chip's state.
constexpr int SOURCES = xPlatform::eVazezeHandler::SOUND_SOURCES + 1;
struct eFrameOut
{
	std::vector<dword> samples[SOURCES];
	std::uint64_t picture; // FNV-1a of the 320 x 240 colour indices
	eAY::eGenerators generators;
	std::uint64_t chip_ticks;
	int mix_left, mix_right;
	bool operator==(const eFrameOut&) const = default;
};

std::uint64_t Fnv(const byte* data, size_t size)
{
	std::uint64_t h = 0xCBF29CE484222325ull;
	for(size_t i = 0; i < size; ++i)
		h = (h ^ data[i]) * 0x100000001B3ull;
	return h;
}

// One whole system as the program runs it, on the shortcuts or on the reference paths. The
// machine's file types and macros reach the handler made last, so one system lives at a time.
struct eSystem
{
	explicit eSystem(bool reference)
	{
		Ay().TickByTick(reference);
		Machine().Device<eUla>(DEVICE_ULA)->FullRedraw(reference);
	}
	eVazeze& Machine() { return h.Machine(); }
	eAY& Ay() { return *Machine().Device<eAY>(DEVICE_AY); }
	// The code at 8000h, run from there with interrupts off.
	void Start(const std::vector<byte>& code)
	{
		for(size_t i = 0; i < code.size(); ++i)
			Machine().Memory()->WriteByte(word(0x8000 + i), code[i]);
		Machine().CPU()->pc = 0x8000;
		Machine().CPU()->iff1 = Machine().CPU()->iff2 = 0;
	}
	bool Keys(const std::string& sequence)
	{
		std::string error;
		return xTools::ParseKeySequence(sequence, &keys, &error);
	}
	// One main-loop step: due keys, the frame, then every source's samples taken.
	eFrameOut Frame(int frame)
	{
		using namespace xPlatform;
		for(; next_key < keys.size() && keys[next_key].frame <= frame; ++next_key)
			h.Handler().OnKey(keys[next_key].key, keys[next_key].flags | OpJoyKeyFlags() | KEY_FLAG_BYPASS_UI);
		h.Handler().OnLoop();
		eFrameOut out;
		EXPECT_LE(h.Handler().SoundSourceCount(), SOURCES);
		for(int s = 0; s < h.Handler().SoundSourceCount() && s < SOURCES; ++s)
		{
			const dword bytes = h.Handler().AudioDataReady(s);
			const dword* data = static_cast<const dword*>(h.Handler().AudioData(s));
			out.samples[s].assign(data, data + bytes / 4);
			h.Handler().AudioDataUse(s, bytes);
		}
		out.picture = Fnv(Machine().Device<eUla>(DEVICE_ULA)->Screen(), eUla::SCREEN_SIZE);
		out.generators = Ay().Generators();
		out.chip_ticks = Ay().ChipTicks();
		out.mix_left = Ay().MixLeft();
		out.mix_right = Ay().MixRight();
		return out;
	}

	xTools::eHeadless h;
	std::vector<xTools::eKeyEvent> keys;
	size_t next_key = 0;
};

// A program for both systems: `start` once, then `frames` frames with `before(frame)` ahead
// of each.
struct eScenario
{
	int frames = FRAMES;
	std::function<void(eSystem&)> start;
	std::function<void(eSystem&, int frame)> before;
};

std::vector<eFrameOut> Record(bool reference, const eScenario& scenario)
{
	eSystem system(reference);
	std::vector<eFrameOut> frames;
	if(scenario.start)
		scenario.start(system);
	for(int f = 0; f < scenario.frames && !testing::Test::HasFatalFailure(); ++f)
	{
		if(scenario.before)
			scenario.before(system, f);
		frames.push_back(system.Frame(f));
	}
	return frames;
}

const char* FirstDifference(const eFrameOut& a, const eFrameOut& b)
{
	static const char* const sources[SOURCES] = {"beeper samples", "sound chip samples", "tape samples", "mixed samples"};
	for(int s = 0; s < SOURCES; ++s)
	{
		if(a.samples[s] != b.samples[s])
			return sources[s];
	}
	if(a.picture != b.picture)
		return "picture";
	if(!(a.generators == b.generators))
		return "sound chip generators";
	return "sound chip time or level";
}

// Both systems through the scenario: every frame must have given the same. Returns the
// frames of the shortcut run.
std::vector<eFrameOut> ExpectSameAsReference(const eScenario& scenario)
{
	const std::vector<eFrameOut> fast = Record(false, scenario);
	const std::vector<eFrameOut> reference = Record(true, scenario);
	EXPECT_EQ(fast.size(), size_t(scenario.frames));
	EXPECT_EQ(reference.size(), fast.size());
	for(size_t f = 0; f < fast.size() && f < reference.size(); ++f)
	{
		if(!(fast[f] == reference[f]))
		{
			ADD_FAILURE() << "frame " << f << ": the " << FirstDifference(fast[f], reference[f]) << " differ";
			break;
		}
	}
	return fast;
}

// Whether a source made any sound in the run, so that a silent run cannot pass.
bool Sounded(const std::vector<eFrameOut>& frames, int source)
{
	for(const eFrameOut& f : frames)
	{
		for(dword v : f.samples[source])
		{
			if(v)
				return true;
		}
	}
	return false;
}

// Whether the picture changed in the run.
bool Moved(const std::vector<eFrameOut>& frames)
{
	for(const eFrameOut& f : frames)
	{
		if(f.picture != frames.front().picture)
			return true;
	}
	return false;
}
} // namespace

struct eTuneCase
{
	const char* name;
	eAY::eChipType chip;
	const SNDCHIP_VOLTAB* volumes;
	const SNDCHIP_PANTAB* panning;
};
void PrintTo(const eTuneCase& c, std::ostream* os)
{
	*os << c.name;
}
class ShortcutTune : public testing::TestWithParam<eTuneCase>
{
};
TEST_P(ShortcutTune, ThreeTonesNoiseAndEnvelope)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	const eTuneCase& c = GetParam();
	eScenario tune;
	tune.start = [&c](eSystem& s) {
		s.Ay().ChipType(c.chip);
		s.Ay().SetVolumes(eAY::MASTER_VOLUME, c.volumes, c.panning);
		s.Start(AY_TUNE);
	};
	EXPECT_TRUE(Sounded(ExpectSameAsReference(tune), 1)) << "the tune stayed silent";
}
INSTANTIATE_TEST_SUITE_P(Chips, ShortcutTune,
	testing::Values(eTuneCase {"ay_abc", eAY::CHIP_AY, &SNDR_VOL_AY, &SNDR_PAN_ABC},
		eTuneCase {"ym_mono", eAY::CHIP_YM, &SNDR_VOL_YM, &SNDR_PAN_MONO}),
	[](const testing::TestParamInfo<eTuneCase>& info) { return info.param.name; });

TEST(Shortcut, BeeperLoop)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	eScenario beeper;
	beeper.start = [](eSystem& s) { s.Start(xTest::WithBorder(3, xTest::BEEPER_LOOP)); };
	EXPECT_TRUE(Sounded(ExpectSameAsReference(beeper), 0));
}

// The menu comes up, the selection moves down and up, the machine is reset in between, and
// the second choice starts the 128K editor, whose start-up resets the sound chip.
TEST(Shortcut, ServiceMenuUsedAndReset)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	eScenario menu;
	menu.start = [](eSystem& s) { ASSERT_TRUE(s.Keys("100:6,6,7") && s.Keys("350:6,ENTER")); };
	menu.before = [](eSystem& s, int frame) {
		if(frame == 250)
			s.h.Handler().DoAction(xPlatform::ACTION_RESET);
		if(frame == FRAMES - 1)
		{
			EXPECT_NE(xTools::ScreenTextJoined(s.Machine()).find("Tape Loader"), std::string::npos)
				<< xTools::ScreenTextJoined(s.Machine());
		}
	};
	EXPECT_TRUE(Moved(ExpectSameAsReference(menu)));
}

// Writes racing the beam on both screen pages, the page shown switching mid-frame, a border
// change after every byte; at frame 300 the machine goes back to a snapshot stored at frame
// 100, whose memory differs from what is shown.
TEST(Shortcut, ScreenAndBorderWriterWithASnapshotLoad)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	xTest::eTempDir dir;
	const std::string file = dir.File("writer.sna");
	eScenario writer;
	writer.start = [](eSystem& s) { s.Start(SCREEN_WRITER); };
	writer.before = [&file](eSystem& s, int frame) {
		if(frame == 100)
		{
			ASSERT_TRUE(xSnapshot::Store(&s.Machine(), file.c_str()));
		}
		if(frame == 300)
		{
			const std::vector<byte> snapshot = xTest::ReadBytes(file);
			ASSERT_TRUE(xSnapshot::Load(&s.Machine(), "sna", snapshot.data(), snapshot.size()));
		}
	};
	EXPECT_TRUE(Moved(ExpectSameAsReference(writer)));
}

// The tape opened as a user opens it (auto play, fast loading); the loader's PAUSE 0 answered
// with ENTER; then the title screen.
TEST(Shortcut, MunchkinLoadedIntoItsTitle)
{
	ZORVEXA_REQUIRE_TESTDATA(file, "media/munchkin.tap");
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	constexpr int LOADED = 750;
	eScenario munchkin;
	munchkin.frames = LOADED + FRAMES;
	munchkin.start = [&file](eSystem& s) {
		ASSERT_TRUE(s.Keys("600:ENTER"));
		ASSERT_TRUE(s.h.Handler().OpenFile(file.c_str(), nullptr, 0));
	};
	munchkin.before = [](eSystem& s, int frame) {
		if(frame == LOADED)
		{
			const std::string text = xTools::ScreenTextJoined(s.Machine());
			ASSERT_NE(text.find("PRESS ANY KEY"), std::string::npos) << "not at the title screen:\n" << text;
		}
	};
	const std::vector<eFrameOut> frames = ExpectSameAsReference(munchkin);
	EXPECT_TRUE(Moved(frames));
}
