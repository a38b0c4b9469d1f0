// The machine options and commands: snapshot names, the last folder, what the commands ask
// of the handler, the 48K mode, the AY tables, the volume of the queued sound and the sound
// source stepped by BACKSPACE.

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "base/Report.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "options/OptionState.h"
#include "platform/Audio.h"
#include "platform/AudioRing.h"
#include "platform/Keys.h"
#include "platform/Requests.h"
#include "platform/VazezeHandler.h"
#include "sound/Ay.h"
#include "tests/support/StatesBesideTheGame.h"
#include "tests/options/OptionsGuard.h"
#include "tests/platform/FakeHandler.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"

using namespace xPlatform;

namespace
{
// The cast is unchecked, so it holds only while the option registered as "save state" is an
// eOptionState. The result is null when the last file gives no usable name.
const char* SnapshotName()
{
	return static_cast<const eOptionState*>(Option("save state"))->SnapshotName();
}

// Records the file requests and answers DoAction from a script. The commands post their
// requests; the tests carry them out with it as the handler does at the frame boundary.
struct eRecordingHandler : public eFakeHandler
{
	bool OpenFile(const char* name, const void*, size_t) override
	{
		opened.push_back(name);
		OpLastFile(name); // as the handler does
		return open_result;
	}
	bool StoreFile(const char* name) override
	{
		stored.push_back(name);
		OpLastFile(name);
		return true;
	}
	// A state file leaves the game the last file, as the handler does.
	bool OpenState(const char* name) override
	{
		opened.push_back(name);
		return open_result;
	}
	bool StoreState(const char* name) override
	{
		stored.push_back(name);
		return true;
	}
	// The base call still runs, but its answer is dropped for `result`, which is 0 unless a test
	// sets it.
	int DoAction(int action) override
	{
		eFakeHandler::DoAction(action);
		return result;
	}
	std::vector<std::string> opened, stored;
	int result = 0;
	// False by default, so a test that expects a state to be reported as loaded has to set it
	// first.
	bool open_result = false;
};
} // namespace

TEST(SnapshotName, ExtensionReplacedBySna)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	eOptionsGuard guard;
	// Paths built by append: GCC 12 at -O3 on 32-bit targets warns falsely of an overlapping
	// copy in "/" + std::string(...).
	const auto path = [](size_t n, char c, const char* extension) { return std::string("/").append(n, c).append(extension); };
	// The slash and 1018 letters make 1019 characters, and the 4 of ".sna" bring it to 1023, the
	// longest name accepted.
	const std::string long_stem = path(1018, 'x', ""); // with ".sna": 1023 characters
	const std::string none = "(none)";
	struct
	{
		std::string last;
		std::string expected;
	} cases[] = {
		{"/games/jet.tap", "/games/jet.sna"},
		{"/games/jet.sna", "/games/jet.sna"},
		{"/games/.tap", "/games/.sna"},
		{"/games.d/jet", none},
		{"/games/jet", none},
		{"/games/", none},
		{"C:\\games\\", none},
		{"/", none},
		{"", none},
		{".tap", ".sna"},
		{"jet.tar.gz", "jet.tar.sna"},
		{"C:\\games\\jet.z80", "C:\\games\\jet.sna"},
		{"/games.d\\jet", none},
		{long_stem + ".tap", long_stem + ".sna"},	  // just fits
		{path(1100, 'y', ".tap"), none},			  // longer than the buffer: refused
	};
	for(const auto& c : cases)
	{
		OpLastFile(c.last.c_str());
		const char* name = SnapshotName();
		// A null name becomes "(none)" first, because a std::string must not be built from a null
		// pointer. The label is cut to 40 characters to keep the very long paths out of a failure
		// message.
		EXPECT_EQ(name ? std::string(name) : none, c.expected) << c.last.substr(0, 40);
	}
	OpLastFile(path(1019, 'x', ".tap").c_str()); // 1024 with ".sna": no room
	EXPECT_EQ(SnapshotName(), nullptr);
}

TEST(LastFolder, UpToTheLastSeparator)
{
	eOptionsGuard guard;
	// The folder keeps its closing separator. A name with no separator at all comes back whole, as
	// "jet.tap" does.
	const std::pair<std::string, std::string> cases[] = {
		{"/games/jet.tap", "/games/"},
		{"/", "/"},
		{"/games/tapes/", "/games/tapes/"},
		{"C:\\games\\jet.tap", "C:\\games\\"},
		{"jet.tap", "jet.tap"},
		{"", ""},
		{std::string("/") + std::string(1030, 'd') + "/jet.tap", "/"}, // a folder beyond the buffer: the root
		{std::string("/") + std::string(1030, 'f'), "/"},
	};
	for(const auto& [last, folder] : cases)
	{
		OpLastFile(last.c_str());
		EXPECT_EQ(std::string(OpLastFolder()), folder) << last.substr(0, 40);
	}
}

TEST(Commands, SaveAndLoadStateUseTheChosenSlotAndKeepTheGame)
{
	xTest::eStatesBesideTheGame beside; // the names as they were before the folder
	eOptionsGuard guard;
	eRecordingHandler handler;
	// With "/" as the last file there is no game to name a state after, so neither command may ask
	// the handler for anything.
	OpLastFile("/");
	Option("save state")->Change(true);
	Option("load state")->Change(false);
	// The commands only post their requests. Without this call both lists would be empty whatever
	// the commands did, and the checks below would prove nothing.
	CarryOutRequests(handler);
	EXPECT_TRUE(handler.stored.empty());
	EXPECT_TRUE(handler.opened.empty());

	xTest::eRomRoot dir(xTest::eRomSet::Shared); // a private folder; the ROMs are not needed
	const std::string game = dir.Dir() + "/jet.tap";
	// Slot 1 uses the plain name and the other slots add "-N". Loading needs the slot's file on
	// disk, and the recording handler writes none when it is told to save, so the files for slots
	// 1 and 3 are made here. Slot 2 gets none and must be reported as empty.
	for(const char* present : {"/jet.sna", "/jet-3.sna"})
		ASSERT_TRUE(xTest::WriteTextFile(dir.Dir() + present, "x"));
	handler.open_result = true;
	struct
	{
		int slot;
		const char* command;
		const char* file; // what the handler is asked for; null: nothing
		const char* status;
	} cases[] = {
		{1, "save state", "/jet.sna", "state 1 saved"},
		{1, "load state", "/jet.sna", "state 1 loaded"},
		{3, "save state", "/jet-3.sna", "state 3 saved"},
		{3, "load state", "/jet-3.sna", "state 3 loaded"},
		{9, "save state", "/jet-9.sna", "state 9 saved"},
		{2, "load state", nullptr, "slot 2 is empty"},
	};
	for(const auto& c : cases)
	{
		OpLastFile(game.c_str());
		Option("state slot")->Value(std::to_string(c.slot).c_str());
		EXPECT_EQ(OpStateSlot(), c.slot);
		// Cleared for each case, so that the comparison below sees only what this one command
		// asked for.
		handler.stored.clear();
		handler.opened.clear();
		Option(c.command)->Change(true);
		CarryOutRequests(handler);
		const std::vector<std::string>& asked = std::string(c.command) == "save state" ? handler.stored : handler.opened;
		EXPECT_EQ(asked, c.file ? std::vector<std::string>{dir.Dir() + c.file} : std::vector<std::string>{})
			<< c.command << " " << c.slot;
		EXPECT_STREQ(LastReport().text, c.status) << c.command << " " << c.slot;
		// OpenFile and StoreFile of the recording handler change the last file, while OpenState
		// and StoreState do not. A command that went through the wrong pair would leave the .sna
		// as the last file and fail here.
		EXPECT_EQ(std::string(OpLastFile()), game) << "the game stays the last file";
	}
	// The file of slot 1 exists, so the command gets past the empty slot check and it is the
	// handler's own refusal that is tested.
	handler.open_result = false;
	Option("state slot")->Value("1");
	Option("load state")->Change(true);
	CarryOutRequests(handler);
	EXPECT_STRNE(LastReport().text, "state 1 loaded") << "a refused state is not reported as loaded";
}

TEST(Commands, TapeStepsToggleTheTapeWhoseStateTheLineShows)
{
	eOptionsGuard guard;
	{
		eRecordingHandler fake;
		Option("tape")->Change(true);
		Option("tape")->Change(false);
		CarryOutRequests(fake);
		// The parentheses make a vector of two equal actions; braces would make one holding the
		// number 2 and the action.
		EXPECT_EQ(fake.actions, std::vector<int>(2, ACTION_TAPE_TOGGLE)) << "either direction toggles";
		EXPECT_EQ(ValueOf("tape"), "none") << "no machine, no tape";
	}
	Option("fast tape")->Value("off");
	eVazezeHandler handler;
	handler.PersistOptions(false);
	handler.OnInit();
	EXPECT_EQ(ValueOf("tape"), "none");
	// Three entries, told apart by their fill byte, give the total in "playing 1/3" below.
	xTest::eBytes tap;
	for(int i = 0; i < 3; ++i)
		xTest::Append(tap, xTest::TapEntry(xTest::RomBlock(0xFF, xTest::eBytes(20, byte(i)))));
	ASSERT_TRUE(handler.OpenFile("three.tap", tap.data(), tap.size()));
	EXPECT_EQ(ValueOf("tape"), "stopped");
	Option("tape")->Change(true);
	CarryOutRequests(handler);
	EXPECT_EQ(ValueOf("tape"), "playing 1/3");
	Option("tape")->Change(true);
	CarryOutRequests(handler);
	EXPECT_EQ(ValueOf("tape"), "stopped");
	handler.OnDone();
}

TEST(Commands, ResetPauseAndQuit)
{
	eOptionsGuard guard;
	eRecordingHandler handler;
	Option("reset")->Change(false);
	CarryOutRequests(handler);
	EXPECT_EQ(handler.actions, std::vector<int>{ACTION_RESET});
	// The option's value turns over at once, before the requests are carried out, and the second
	// step turns it back.
	Option("pause")->Change(true);
	EXPECT_EQ(ValueOf("pause"), "on");
	Option("pause")->Change(true);
	CarryOutRequests(handler);
	// The extra parentheses keep the comma between the braces from splitting the macro's
	// arguments.
	EXPECT_EQ(handler.pauses, (std::vector<bool>{true, false}));
	xOptions::eOptionB* quit = Option("quit");
	EXPECT_EQ(quit->Value(), nullptr);
	EXPECT_EQ(quit->Values(), nullptr);
	// Giving the command a value as text must not quit; only a step with Change does.
	quit->Value("on");
	EXPECT_FALSE(OpQuit());
	quit->Change(true);
	EXPECT_TRUE(OpQuit());
	// The quit flag lives outside this test's objects, so it is taken back here rather than left
	// set for the tests that follow.
	OpQuit(false);
	EXPECT_FALSE(OpQuit());
	Option("open file")->Change(false);
	Option("open file")->Change(true); // only sets the browser request
	CarryOutRequests(handler);
	// The one action is still the reset from the start: pause, quit and "open file" add none.
	EXPECT_EQ(handler.actions.size(), 1u);
	EXPECT_TRUE(handler.opened.empty());
}

TEST(Commands, JoystickGivesItsKeyFlag)
{
	eOptionsGuard guard;
	const std::pair<const char*, dword> cases[] = {{"kempston", KEY_FLAG_KEMPSTON}, {"cursor", KEY_FLAG_CURSOR},
		{"qaop", KEY_FLAG_QAOP}, {"sinclair2", KEY_FLAG_SINCLAIR2}, {"auto", KEY_FLAG_JOY_AUTO}};
	for(const auto& [value, flag] : cases)
	{
		Option("joystick")->Value(value);
		// The whole value is compared, so a flag left over from the previous joystick would fail
		// too.
		EXPECT_EQ(OpJoyKeyFlags(), flag) << value;
	}
}

namespace
{
// Gives each test a real handler with its machine. The ROM folder and the option guard are
// pointers so that they can be made before OnInit and dropped after OnDone, in reverse order. The
// handler itself is a plain member, constructed before SetUp runs, so only its OnInit can count on
// the folder being there.
class MachineOptions : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		guard = std::make_unique<eOptionsGuard>();
		handler.OnInit();
	}
	void TearDown() override
	{
		handler.OnDone();
		guard.reset();
		root.reset();
	}
	eVazeze& M() { return *handler.Machine(); }
	// The ROM and ULA devices each keep their own mode flag, so the tests ask both.
	bool RomIn48k() { return M().Device<eRom>(DEVICE_ROM)->Mode48k(); }
	bool UlaIn48k() { return M().Device<eUla>(DEVICE_ULA)->Mode48k(); }

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	eVazezeHandler handler;
};
} // namespace

TEST_F(MachineOptions, Mode48kSwitchesOnlyWhenTheModeDiffers)
{
	xOptions::eOptionB* mode = Option("mode 48k");
	mode->Apply(); // "off" on a 128K machine: nothing to do
	EXPECT_FALSE(RomIn48k());
	mode->Change(true);
	EXPECT_TRUE(RomIn48k());
	EXPECT_TRUE(UlaIn48k());
	// Applied again in the same mode it leaves the devices alone: a flag changed behind the
	// option's back stays as it is.
	M().Device<eUla>(DEVICE_ULA)->Mode48k(false);
	mode->Apply();
	EXPECT_FALSE(UlaIn48k());
	// The flag is put back by hand before the switch to 128K. Left at false, it would satisfy the
	// last check even if the option never reached the ULA.
	M().Device<eUla>(DEVICE_ULA)->Mode48k(true);
	mode->Change(false);
	EXPECT_FALSE(RomIn48k());
	EXPECT_FALSE(UlaIn48k());
}

TEST_F(MachineOptions, SoundChipAndStereoSetTheAyTables)
{
	struct
	{
		const char* chip;
		const char* stereo;
		eAY::eChipType type;
		const SNDCHIP_VOLTAB* volumes;
		const SNDCHIP_PANTAB* panning;
	} cases[] = {
		{"ay", "abc", eAY::CHIP_AY, &SNDR_VOL_AY, &SNDR_PAN_ABC},
		{"ym", "abc", eAY::CHIP_YM, &SNDR_VOL_YM, &SNDR_PAN_ABC},
		{"ym", "cba", eAY::CHIP_YM, &SNDR_VOL_YM, &SNDR_PAN_CBA},
		{"ay", "mono", eAY::CHIP_AY, &SNDR_VOL_AY, &SNDR_PAN_MONO},
		{"ay", "bca", eAY::CHIP_AY, &SNDR_VOL_AY, &SNDR_PAN_BCA},
	};
	eAY* ay = M().Device<eAY>(DEVICE_AY);
	for(const auto& c : cases)
	{
		Option("sound chip")->Value(c.chip);
		Option("ay stereo")->Value(c.stereo);
		// Stepping there and back applies both tables.
		Option("ay stereo")->Change(true);
		Option("ay stereo")->Change(false);
		// A separate chip, given the expected tables directly, serves as the reference. Comparing
		// the resulting volumes covers the volume and panning tables together, for 6 * 32 = 192
		// entries.
		eAY expected;
		expected.SetVolumes(eAY::MASTER_VOLUME, c.volumes, c.panning);
		EXPECT_EQ(ay->ChipType(), c.type) << c.chip;
		for(int side = 0; side < 6; ++side)
			for(int index = 0; index < 32; ++index)
				ASSERT_EQ(ay->Volume(side, index), expected.Volume(side, index)) << c.chip << " " << c.stereo;
	}
	Option("sound chip")->Value("ay");
	Option("ay stereo")->Value("abc");
	Option("sound chip")->Apply();
}

TEST(Volume, ScalesTheQueuedSamplesLinearly)
{
	eOptionsGuard guard;
	eFakeHandler handler;
	// 3000 sample pairs: more than the scaling buffer holds at once.
	std::vector<dword> samples(3000);
	for(size_t i = 0; i < samples.size(); ++i)
	{
		// The left side cycles through both 16-bit extremes and a small positive number, while the
		// right side runs from 0 down to -2999, so scaling is tried at the limits and on both
		// signs.
		const std::int16_t left = std::int16_t(i % 3 == 0 ? 32767 : i % 3 == 1 ? -32768 : int(i));
		const std::int16_t right = std::int16_t(-int(i));
		// The cast to word drops the sign extension; without it a negative left sample would fill
		// the upper half with ones and destroy the right one. For i = 1, left -32768 and right -1
		// pack to 0xFFFF8000.
		samples[i] = dword(word(left)) | dword(word(right)) << 16;
	}
	const std::pair<const char*, int> cases[] = {{"mute", 0}, {"10%", 1}, {"50%", 5}, {"90%", 9}, {"100%", 10}};
	Option("sound")->Value("ay");
	for(const auto& [value, step] : cases)
	{
		Option("volume")->Value(value);
		// A new ring for each volume, so that the count below is this round's alone: 3000 pairs of
		// 4 bytes, 12000 in all.
		auto ring = std::make_unique<eAudioRing>();
		// Entry 1 is the source that "sound" set to "ay" selects. It is filled again for each
		// volume.
		handler.sources[1] = samples;
		QueueAudio(*ring);
		ASSERT_EQ(ring->Queued(), samples.size() * 4) << value << ": silence is queued too";
		std::vector<dword> out(samples.size());
		ASSERT_TRUE(ring->Take(out.data(), dword(out.size() * 4)));
		for(size_t i = 0; i < samples.size(); ++i)
		{
			// The half is made signed again before it is multiplied, and the division cuts towards
			// zero. At 50% 32767 gives 16383, -32768 gives -16384 and -1 gives 0, where an
			// arithmetic shift to halve it would leave -1.
			const int left = std::int16_t(samples[i] & 0xFFFF) * step / 10;
			const int right = std::int16_t(samples[i] >> 16) * step / 10;
			ASSERT_EQ(std::int16_t(out[i] & 0xFFFF), left) << value << " sample " << i;
			ASSERT_EQ(std::int16_t(out[i] >> 16), right) << value << " sample " << i;
		}
	}
}

TEST(SoundSource, BackspaceTappedStepsItOnTheReleaseWhenNoMenuIsShown)
{
	eOptionsGuard guard;
	eFakeHandler handler;
	// Key state outlasts a single test, so it is cleared before the first press and again at the
	// end.
	ResetKeyState();
	Option("sound")->Value("tape");
	ProcessKey(SDL_KEY_BACKSPACE, true);
	EXPECT_EQ(OpSound(), 2) << "nothing on the press";
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(OpSound(), SOUND_MIX);
	ProcessKey(SDL_KEY_BACKSPACE, true);
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(OpSound(), 0) << "wraps round to the beeper";
	// With a menu shown the same press and release must not step the source, which stays at the 0
	// it has just wrapped to.
	handler.menu = true;
	ProcessKey(SDL_KEY_BACKSPACE, true);
	ProcessKey(SDL_KEY_BACKSPACE, false);
	EXPECT_EQ(OpSound(), 0);
	ResetKeyState();
}
