// The machine handler: key routing by joystick mode, actions, pause and the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/Audio.h"
#include "platform/AudioRing.h"
#include "platform/FileType.h"
#include "platform/Macro.h"
#include "platform/VazezeHandler.h"
#include "tests/platform/FakeHandler.h"
#include "tests/support/RomRoot.h"
#include "tests/support/SoundPrograms.h"
#include "io/Io.h"
#include "ui/StatusLine.h"
#include "z80/Z80.h"

using namespace xPlatform;

namespace
{
class Handler : public testing::Test
{
protected:
	// The handler reads and writes the options file in the working directory: a private one
	// keeps the project's own out of the tests (the ROM images are not needed here).
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		handler.OnInit();
	}
	void TearDown() override
	{
		handler.OnDone();
		root.reset();
	}
	std::unique_ptr<xTest::eRomRoot> root;
	// The key bits of a half-row (bit 6, the tape's EAR input, is not the keyboard's).
	byte In(word port) { return handler.Machine()->Devices().In(port, 0) & 0xBF; }
	eVazezeHandler handler;
};
} // namespace

TEST_F(Handler, CursorModeHoldsCapsShiftWithTheDigit)
{
	handler.OnKey('u', KEY_FLAG_CURSOR | KEY_FLAG_DOWN);
	EXPECT_EQ(In(0xEFFE), 0xBF & ~0x08); // 7
	EXPECT_EQ(In(0xFEFE), 0xBF & ~0x01); // CAPS SHIFT
	handler.OnKey('u', KEY_FLAG_CURSOR);
	EXPECT_EQ(In(0xEFFE), 0xBF);
	EXPECT_EQ(In(0xFEFE), 0xBF);
}

TEST_F(Handler, KempstonModeReachesTheJoystickAndOnlyTheShiftsOfTheKeyboard)
{
	handler.OnKey('f', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN);
	handler.OnKey('u', KEY_FLAG_KEMPSTON | KEY_FLAG_DOWN);
	EXPECT_EQ(handler.Machine()->Devices().In(0x001F, 0), 0x18);
	EXPECT_EQ(In(0x00FE), 0xBF);
	handler.OnKey('u', KEY_FLAG_KEMPSTON);
	EXPECT_EQ(handler.Machine()->Devices().In(0x001F, 0), 0x10);
}

TEST_F(Handler, OnScreenKeyboardKeysBypassTheInterface)
{
	handler.OnKey('P', KEY_FLAG_DOWN | KEY_FLAG_ALT | KEY_FLAG_BYPASS_UI | KEY_FLAG_KEMPSTON);
	EXPECT_EQ(In(0xDFFE), 0xBF & ~0x01);  // P
	EXPECT_EQ(In(0x7FFE), 0xBF & ~0x02);  // SYMBOL SHIFT
}

TEST_F(Handler, ActionsAndPause)
{
	eVazeze& m = *handler.Machine();
	EXPECT_EQ(handler.DoAction(ACTION_TAPE_TOGGLE), 3);
	EXPECT_EQ(handler.DoAction(ACTION_TAPE_QUERY), 3);
	EXPECT_EQ(handler.DoAction(99), -1);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 71680u);
	handler.Pause(true);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 71680u);
	handler.Pause(false);
	handler.OnLoop();
	EXPECT_EQ(m.T(), 2u * 71680u);
	EXPECT_EQ(handler.DoAction(ACTION_RESET), 0);
	EXPECT_EQ(handler.SoundSourceCount(), 4) << "the beeper, the AY, the tape and their mix";
	EXPECT_FALSE(handler.FastTapeActive());
	EXPECT_NE(handler.ScreenData(), nullptr);
	EXPECT_EQ(handler.UiScreenData(), nullptr);
	EXPECT_STREQ(handler.Caption(), "Zorvexa");
}

TEST(HandlerStartUp, PrintsNothingWhenEverythingIsThereAndNamesWhatIsMissing)
{
	{
		xTest::eRomRoot root(xTest::eRomSet::Shared);
		if(!root.Missing().empty())
			GTEST_SKIP() << root.Missing();
		eVazezeHandler handler;
		testing::internal::CaptureStderr();
		handler.OnInit(); // no options file yet: the defaults, silently
		handler.OnDone();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		// Without the font and the TR-DOS image, one line names each and what will not work.
		std::remove("res/font/spxtrm4f.fnt");
		std::remove("res/rom/dos513f.rom");
		testing::internal::CaptureStderr();
		handler.OnInit();
		handler.OnLoop();
		// The screen says it too, with the folder looked in, until a button is pressed.
		const std::string shown = handler.StatusLine()->Shown();
		EXPECT_EQ(shown, "missing in " + xIo::WorkingFolder() + ":\nres/rom/dos513f.rom\nres/font/spxtrm4f.fnt");
		handler.OnKey('u', KEY_FLAG_DOWN);
		handler.OnKey('u', 0);
		for(int i = 0; i < 200; ++i)
			handler.OnLoop(); // past the last error message too
		EXPECT_EQ(handler.StatusLine()->Shown().find("missing"), std::string::npos) << handler.StatusLine()->Shown();
		handler.OnDone();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_NE(err.find("res/font/spxtrm4f.fnt"), std::string::npos) << err;
		EXPECT_NE(err.find("res/rom/dos513f.rom"), std::string::npos) << err;
		EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
	}
}

namespace
{
// The power of `samples` (left channel) at `hz`, by the Goertzel filter, relative to the
// signal's whole power.
double ShareAt(const std::vector<dword>& samples, double hz)
{
	const double w = 2 * 3.14159265358979 * hz / 44100, k = 2 * std::cos(w);
	double s1 = 0, s2 = 0, energy = 0;
	for(dword pair : samples)
	{
		const double x = std::int16_t(pair & 0xFFFF);
		const double s0 = x + k * s1 - s2;
		s2 = s1;
		s1 = s0;
		energy += x * x;
	}
	const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
	return energy > 0 ? 2 * power / (energy * double(samples.size())) : 0;
}
} // namespace

TEST_F(Handler, MixHasTheBeeperAndTheAyTogether)
{
	// The AY tone set up, then the beeper loop, both from RAM page 2 at 8000h.
	std::vector<byte> code(xTest::AY_TONE.begin(), xTest::AY_TONE.end() - 2); // without its JR $
	code.insert(code.end(), xTest::BEEPER_LOOP.begin(), xTest::BEEPER_LOOP.end());
	eVazeze& m = *handler.Machine();
	for(size_t i = 0; i < code.size(); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), code[i]);
	m.CPU()->pc = 0x8000;
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
	m.CPU()->halted = false;
	std::vector<dword> mixed;
	for(int frame = 0; frame < 60; ++frame)
	{
		handler.OnLoop();
		const dword bytes = handler.AudioDataReady(SOUND_MIX);
		const dword* data = static_cast<const dword*>(handler.AudioData(SOUND_MIX));
		if(frame >= 10) // once both have started
			mixed.insert(mixed.end(), data, data + bytes / 4);
		handler.AudioDataUse(SOUND_MIX, bytes);
		EXPECT_EQ(handler.AudioDataReady(SOUND_MIX), bytes) << "the mix is used up with its sources";
		for(int s = 0; s < 3; ++s)
			handler.AudioDataUse(s, handler.AudioDataReady(s));
		EXPECT_EQ(handler.AudioDataReady(SOUND_MIX), 0u);
	}
	ASSERT_GT(mixed.size(), 40000u);
	const double beeper = ShareAt(mixed, xTest::BEEPER_LOOP_HZ), ay = ShareAt(mixed, xTest::AY_TONE_HZ);
	const double neither = ShareAt(mixed, 1000);
	EXPECT_GT(beeper, 20 * neither) << "the beeper's tone: " << beeper << " against " << neither;
	EXPECT_GT(ay, 20 * neither) << "the AY's tone: " << ay << " against " << neither;
}

// Whatever sounds, the mix is the saturated sum of the three sources sample by sample:
// with none sounding (the boot menu), with the beeper alone, with the beeper and the AY,
// with none again.
TEST_F(Handler, MixIsTheSumOfTheSourcesWhicheverSound)
{
	struct
	{
		const char* what;
		std::vector<byte> code; // run from 8000h, or nothing to stay in the boot menu
		int sounding;			// sources that sound in the frames looked at
	} cases[] = {
		{"nothing sounding", {}, 0},
		{"the beeper alone", xTest::BEEPER_LOOP, 1},
		{"the beeper and the AY", [] {
			 std::vector<byte> code(xTest::AY_TONE.begin(), xTest::AY_TONE.end() - 2);
			 code.insert(code.end(), xTest::BEEPER_LOOP.begin(), xTest::BEEPER_LOOP.end());
			 return code;
		 }(),
			2},
		{"nothing sounding after sound", {}, 0}, // no samples of before left in the mix
	};
	for(const auto& c : cases)
	{
		handler.Machine()->Reset();
		handler.OnLoop();
		for(int s = 0; s < 3; ++s)
			handler.AudioDataUse(s, handler.AudioDataReady(s));
		eVazeze& m = *handler.Machine();
		if(!c.code.empty())
		{
			for(size_t i = 0; i < c.code.size(); ++i)
				m.Memory()->WriteByte(word(0x8000 + i), c.code[i]);
			m.CPU()->pc = 0x8000;
			m.CPU()->iff1 = m.CPU()->iff2 = 0;
			m.CPU()->halted = false;
		}
		for(int frame = 0; frame < 20; ++frame)
		{
			handler.OnLoop();
			const dword* sources[3];
			dword lengths[3], count = 0;
			int sounding = 0;
			for(int s = 0; s < 3; ++s)
			{
				sources[s] = static_cast<const dword*>(handler.AudioData(s));
				lengths[s] = handler.AudioDataReady(s) / 4;
				count = std::max(count, lengths[s]);
				sounding += std::any_of(sources[s], sources[s] + lengths[s], [](dword v) { return v != 0; });
			}
			std::vector<dword> expected(count);
			MixSamples(sources, lengths, 3, expected.data(), count);
			const dword bytes = handler.AudioDataReady(SOUND_MIX);
			const dword* mixed = static_cast<const dword*>(handler.AudioData(SOUND_MIX));
			ASSERT_EQ(bytes, count * 4) << c.what << ", frame " << frame;
			ASSERT_EQ(std::vector<dword>(mixed, mixed + count), expected) << c.what << ", frame " << frame;
			if(frame >= 10)
			{
				EXPECT_EQ(sounding, c.sounding) << c.what << ", frame " << frame;
			}
			for(int s = 0; s < 3; ++s)
				handler.AudioDataUse(s, handler.AudioDataReady(s));
		}
	}
}

// The audio output walks every source and queues the one selected: each of them, the mix
// included, reaches the queue as the handler made it, and every buffer is emptied.
TEST_F(Handler, TheAudioOutputQueuesWhicheverSourceIsSelected)
{
	eVazeze& m = *handler.Machine();
	for(size_t i = 0; i < xTest::BEEPER_LOOP.size(); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), xTest::BEEPER_LOOP[i]);
	m.CPU()->pc = 0x8000;
	m.CPU()->iff1 = m.CPU()->iff2 = 0;
	m.CPU()->halted = false;
	xOptions::eOptionB* sound = xOptions::eOptionB::Find("sound");
	xOptions::eOptionB::Find("volume")->Value("100%");
	for(const char* source : {"beeper", "ay", "tape", "mix"})
	{
		sound->Value(source);
		handler.OnLoop();
		const int i = OpSound();
		const dword bytes = handler.AudioDataReady(i);
		ASSERT_GT(bytes, 3000u) << source;
		const dword* data = static_cast<const dword*>(handler.AudioData(i));
		const std::vector<dword> expected(data, data + bytes / 4);
		auto ring = std::make_unique<eAudioRing>();
		QueueAudio(*ring);
		std::vector<dword> queued(expected.size());
		ASSERT_EQ(ring->Queued(), bytes) << source;
		ASSERT_TRUE(ring->Take(queued.data(), bytes));
		EXPECT_EQ(queued, expected) << source;
		for(int s = 0; s <= SOUND_MIX; ++s)
			EXPECT_EQ(handler.AudioDataReady(s), 0u) << source << ": source " << s << " emptied";
	}
	sound->Value("mix");
	xOptions::eOptionB::Find("volume")->Value("50%");
}

// With another handler registered (a test's fake) the file types, the macros and the
// options find no machine through the one accessor, and do nothing rather than treat the
// fake as this system's handler.
TEST(HandlerAccessor, AFakeHandlerHasNoMachineForFileTypesAndOptions)
{
	eFakeHandler fake;
	EXPECT_EQ(VazezeHandler(), nullptr);
	EXPECT_EQ(HandlerMachine(), nullptr);
	const byte tap[] = {3, 0, 0xFF, 1, 0xFE};
	for(const char* name : {"x.tap", "x.sna", "x.trd"})
		EXPECT_FALSE(eFileType::FindByName(name)->Open(tap, sizeof(tap), nullptr)) << name;
	EXPECT_FALSE(eFileType::FindByName("x.sna")->Store("/tmp/never.sna", nullptr));
	for(const char* name : {"sound chip", "ay stereo", "mode 48k"})
		xOptions::eOptionB::Find(name)->Apply();
	eMacroTapeLoad macro;
	EXPECT_FALSE(macro.Update()) << "with no machine to reset the macro ends at once";
	EXPECT_TRUE(fake.actions.empty());
	EXPECT_TRUE(fake.keys.empty());
	eVazezeHandler real;
	EXPECT_EQ(VazezeHandler(), &real) << "the newest registered handler";
}
