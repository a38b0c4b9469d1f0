// The service ROM running on the processor with the real ROMs: its menu on the screen, the
// keys and the joystick that move the selection, and each choice reaching its system.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "board/Devices.h"
#include "board/Memory.h"
#include "board/Ram.h"
#include "board/Rom.h"
#include "board/Ula.h"
#include "tests/support/TestData.h"
#include "tools/fontgen/FontSource.h"
#include "z80/Z80.h"

namespace
{
// Port FE as the keyboard answers it: eight half-rows, a clear bit a pressed key.
class eKeysProbe : public eDevice
{
public:
	void Press(int half_row, int bit) { rows[half_row] &= byte(~(1 << bit)); }
	void ReleaseAll()
	{
		for(byte& r : rows)
			r = 0xFF;
	}
	bool DecodeRead(word port) const override { return !(port & 1); }
	void PortRead(word port, byte* value, int) override
	{
		byte v = 0xBF;
		for(int r = 0; r < 8; ++r)
		{
			if(!(port >> (8 + r) & 1))
				v &= rows[r] | 0xE0;
		}
		*value = v;
	}
	dword PortAccess() const override { return PORT_READ; }

private:
	byte rows[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

// Port 1F as a Kempston joystick (or whatever else sits there) answers it.
class eJoyProbe : public eDevice
{
public:
	byte state = 0;
	bool DecodeRead(word port) const override { return (port & 0xFF) == 0x1F; }
	void PortRead(word, byte* value, int) override { *value = state; }
	dword PortAccess() const override { return PORT_READ; }
};

// What the processor did when it first left the service ROM's paging code at FFF0h-FFFFh.
struct eEntry
{
	bool seen = false;
	word pc = 0;
	int rom_page = -1;  // the ROM device's page field at the first instruction
	int slot0 = -1;     // the page mapped at 0000-3FFF then
	int followed = 0;   // instructions counted after it
	bool stayed = true; // all of them below 4000h with the same page in slot 0
};
constexpr int FOLLOW = 16;
eEntry* entry_log = nullptr;
word last_pc = 0;

void RecordEntry(xZ80::eZ80* cpu)
{
	eEntry& e = *entry_log;
	if(!e.seen && last_pc >= 0xFFF0 && cpu->pc < 0x4000)
	{
		e.seen = true;
		e.pc = cpu->pc;
		e.rom_page = cpu->rom->Page();
		e.slot0 = cpu->memory->Page(0);
	}
	else if(e.seen && e.followed < FOLLOW)
	{
		++e.followed;
		e.stayed = e.stayed && cpu->pc < 0x4000 && cpu->memory->Page(0) == e.slot0 && cpu->rom->Page() == e.rom_page;
	}
	last_pc = cpu->pc;
}

// Memory, ROM, RAM, ULA, keyboard and (optionally) joystick probes and the processor, run
// frame by frame as the machine runs them. The ROM images are loaded from res/rom/ of the
// working directory at construction.
struct eMenuMachine
{
	static constexpr int FRAME = 71680;
	static constexpr int INT_LENGTH = 32;

	explicit eMenuMachine(bool joystick)
	{
		rom = new eRom(&memory);
		devices._Add(DEVICE_ROM, rom);
		devices._Add(DEVICE_RAM, new eRam(&memory));
		ula = new eUla(&memory);
		devices._Add(DEVICE_ULA, ula);
		keys = new eKeysProbe;
		devices._Add(DEVICE_KEYBOARD, keys);
		if(joystick)
		{
			joy = new eJoyProbe;
			devices._Add(DEVICE_KEMPSTON_JOY, joy);
		}
		devices.Init();
		cpu = new xZ80::eZ80(&memory, &devices, FRAME);
		for(int p = RAM_0; p < PAGE_COUNT; ++p) // the ROM must not rely on what RAM holds
		{
			for(int n = 0; n < eMemory::PAGE_SIZE; ++n)
				memory.PagePtr(p)[n] = byte(0xA5 ^ n ^ p);
		}
		cpu->Reset();
		devices.Reset();
	}
	~eMenuMachine() { delete cpu; }
	eMenuMachine(const eMenuMachine&) = delete;
	eMenuMachine& operator=(const eMenuMachine&) = delete;

	void Frames(int n)
	{
		while(n-- > 0)
		{
			devices.FrameStart();
			cpu->Update(INT_LENGTH);
			devices.FrameUpdate();
			devices.FrameEnd(dword(FRAME + cpu->t));
		}
	}

	eMemory memory;
	eDevices devices;
	eRom* rom;
	eUla* ula;
	eKeysProbe* keys;
	eJoyProbe* joy = nullptr;
	xZ80::eZ80* cpu;
};

// One way of giving the menu a command.
struct eInput
{
	const char* name;
	int half_row; // -1: no key
	int bit;
	bool caps;    // with CAPS SHIFT (the cursor keys)
	byte joy;     // Kempston bits
};
const eInput KEY_6 = {"6", 4, 4, false, 0};
const eInput KEY_7 = {"7", 4, 3, false, 0};
const eInput CURSOR_DOWN = {"CAPS SHIFT+6", 4, 4, true, 0};
const eInput CURSOR_UP = {"CAPS SHIFT+7", 4, 3, true, 0};
const eInput KEY_Q = {"Q", 2, 0, false, 0};
const eInput KEY_A = {"A", 1, 0, false, 0};
const eInput KEY_ENTER = {"ENTER", 6, 0, false, 0};
const eInput JOY_UP = {"joystick up", -1, 0, false, 0x08};
const eInput JOY_DOWN = {"joystick down", -1, 0, false, 0x04};
const eInput JOY_FIRE = {"joystick fire", -1, 0, false, 0x10};

class ServiceRom : public testing::Test
{
protected:
	void SetUp() override
	{
		ZORVEXA_REQUIRE_TESTDATA(rom128, "roms/sos128.rom");
		ZORVEXA_REQUIRE_TESTDATA(rom48, "roms/sos48.rom");
		ZORVEXA_REQUIRE_TESTDATA(trdos, "roms/dos513f.rom");
		const std::string service = xTest::SourceDir() + "/res/rom/service.rom";
		ASSERT_TRUE(std::filesystem::exists(service)) << service << " missing: run ninja";
		std::string templ = (std::filesystem::temp_directory_path() / "zorvexa-rom-XXXXXX").string();
		ASSERT_NE(mkdtemp(templ.data()), nullptr);
		folder = templ;
		std::filesystem::create_directories(folder / "res/rom");
		std::filesystem::copy_file(rom128, folder / "res/rom/sos128.rom");
		std::filesystem::copy_file(rom48, folder / "res/rom/sos48.rom");
		std::filesystem::copy_file(trdos, folder / "res/rom/dos513f.rom");
		std::filesystem::copy_file(service, folder / "res/rom/service.rom");

		std::string text;
		ASSERT_TRUE(xTest::ReadFile(xTest::SourceDir() + "/res/font/spxtrm4f.txt", &text));
		xFontGen::eFontSource font;
		ASSERT_TRUE(font.Parse(text)) << font.Error();
		for(int c = 0x20; c < 0x80; ++c)
		{
			for(int r = 0; r < 8; ++r)
				rom_glyphs[(c - 0x20) * 8 + r] = byte(font.Row(c, r) >> 1);
		}
	}
	void TearDown() override
	{
		entry_log = nullptr;
		if(!folder.empty())
			std::filesystem::remove_all(folder);
	}
	// Puts another image in place of one of the ROMs the machine will load.
	void UseRom(const std::string& image, const char* name)
	{
		std::filesystem::copy_file(image, folder / "res/rom" / name, std::filesystem::copy_options::overwrite_existing);
	}
	// A machine that has loaded its ROMs from the temporary folder, at the menu; `held`
	// is kept pressed from the reset on.
	eMenuMachine* Start(bool joystick = true, const eInput* held = nullptr)
	{
		const std::filesystem::path here = std::filesystem::current_path();
		std::filesystem::current_path(folder);
		machine.reset(new eMenuMachine(joystick));
		std::filesystem::current_path(here);
		if(held)
			Hold(*held);
		machine->Frames(MENU_FRAMES);
		return machine.get();
	}
	void Hold(const eInput& in)
	{
		if(in.half_row >= 0)
			machine->keys->Press(in.half_row, in.bit);
		if(in.caps)
			machine->keys->Press(0, 0);
		if(machine->joy)
			machine->joy->state = in.joy;
	}
	// Presses for `frames` frames, releases and waits two more.
	void Give(const eInput& in, int frames = 2)
	{
		Hold(in);
		machine->Frames(frames);
		machine->keys->ReleaseAll();
		if(machine->joy)
			machine->joy->state = 0;
		machine->Frames(2);
	}

	// The text in a row of character cells, read back through a character set of codes
	// 20h-7Fh, eight bytes each ('?' for a cell that shows none of them), without the
	// spaces at either end. By default the service ROM's own glyphs.
	std::string ScreenText(int row, const byte* charset = nullptr) const
	{
		if(!charset)
			charset = rom_glyphs;
		const byte* screen = machine->memory.PagePtr(RAM_5);
		std::string text;
		for(int col = 0; col < 32; ++col)
		{
			const int cell = (row & 0x18) << 8 | (row & 7) << 5 | col;
			char found = '?';
			for(int c = 0x20; c < 0x80 && found == '?'; ++c)
			{
				bool same = true;
				for(int r = 0; r < 8 && same; ++r)
					same = screen[cell + (r << 8)] == charset[(c - 0x20) * 8 + r];
				if(same)
					found = char(c);
			}
			text += found;
		}
		const size_t first = text.find_first_not_of(' ');
		return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
	}
	struct eLine
	{
		int row;
		std::string text;
	};
	std::vector<eLine> Lines() const
	{
		std::vector<eLine> lines;
		for(int row = 0; row < 24; ++row)
		{
			const std::string text = ScreenText(row);
			if(!text.empty())
				lines.push_back({row, text});
		}
		return lines;
	}
	byte Attr(int row, int col) const { return machine->memory.PagePtr(RAM_5)[0x1800 + row * 32 + col]; }
	// The menu line shown as chosen: the one whose first letter's attribute is not the
	// screen's; -1 when none or more than one is.
	int Selected() const
	{
		const std::vector<eLine> lines = Lines();
		int chosen = -1;
		for(size_t n = 0; n < lines.size(); ++n)
		{
			if(Attr(lines[n].row, FirstColumn(lines[n].row)) != Attr(0, 0))
			{
				if(chosen >= 0)
					return -1;
				chosen = int(n);
			}
		}
		return chosen;
	}
	// The first column of a row whose cell has a pixel set.
	int FirstColumn(int row) const
	{
		const byte* screen = machine->memory.PagePtr(RAM_5);
		for(int col = 0; col < 32; ++col)
		{
			for(int r = 0; r < 8; ++r)
			{
				if(screen[((row & 0x18) << 8 | (row & 7) << 5 | col) + (r << 8)])
					return col;
			}
		}
		return 0;
	}

	static constexpr int MENU_FRAMES = 10;
	std::filesystem::path folder;
	byte rom_glyphs[96 * 8] = {}; // the service ROM's glyphs, as the generator gives them
	std::unique_ptr<eMenuMachine> machine;
};
} // namespace

TEST_F(ServiceRom, ShowsTheThreeSystemsWithTheFirstChosenOnAClearedScreen)
{
	eMenuMachine* m = Start();
	const std::vector<eLine> lines = Lines();
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].text, "TR-DOS");
	EXPECT_EQ(lines[1].text, "128 BASIC");
	EXPECT_EQ(lines[2].text, "48 BASIC");
	EXPECT_EQ(Selected(), 0);
	EXPECT_EQ(m->rom->Page(), ROM_SERVICE);
	// Nothing of the RAM's old contents is left: every attribute is the screen's or the bar's.
	const byte plain = Attr(0, 0), bar = Attr(lines[0].row, FirstColumn(lines[0].row));
	EXPECT_NE(plain, bar);
	EXPECT_NE(plain & 0x38, (plain & 7) << 3) << "ink and paper are the same colour";
	for(int a = 0; a < 768; ++a)
		EXPECT_TRUE(Attr(a / 32, a % 32) == plain || Attr(a / 32, a % 32) == bar) << "attribute " << a;
	EXPECT_EQ(m->ula->Border(), 1);
}

TEST_F(ServiceRom, EveryDocumentedKeyMovesTheSelectionWrappingRound)
{
	struct eStep
	{
		eInput in;
		int selected;
	};
	const eStep steps[] = {{KEY_6, 1}, {CURSOR_DOWN, 2}, {KEY_A, 0}, {KEY_7, 2}, {CURSOR_UP, 1}, {KEY_Q, 0},
		{KEY_Q, 2}, {JOY_DOWN, 0}, {JOY_UP, 2}, {JOY_UP, 1}};
	Start();
	for(const eStep& s : steps)
	{
		Give(s.in);
		EXPECT_EQ(Selected(), s.selected) << "after " << s.in.name;
	}
	EXPECT_EQ(machine->rom->Page(), ROM_SERVICE);
}

TEST_F(ServiceRom, HeldKeyMovesOnceThenRepeatsSlowly)
{
	Start();
	Give(KEY_6, 10);
	EXPECT_EQ(Selected(), 1) << "ten frames of 6 held";
	machine->keys->Press(4, 4);
	int moves = 0, last_move = -100, closest = 1000;
	for(int frame = 0, was = Selected(); frame < 150; ++frame)
	{
		machine->Frames(1);
		const int now = Selected();
		if(now != was)
		{
			++moves;
			closest = std::min(closest, frame - last_move);
			last_move = frame;
			was = now;
		}
	}
	EXPECT_GE(moves, 3) << "a held direction repeats";
	EXPECT_GE(closest, 4) << "but slowly, not once per frame";
}

TEST_F(ServiceRom, KeyHeldThroughTheResetActsOnlyWhenPressedAgain)
{
	for(const eInput& in : {KEY_ENTER, JOY_FIRE, KEY_6})
	{
		Start(true, &in);
		machine->Frames(30);
		EXPECT_EQ(machine->rom->Page(), ROM_SERVICE) << in.name;
		EXPECT_EQ(Selected(), 0) << in.name;
		machine->keys->ReleaseAll();
		machine->joy->state = 0;
		machine->Frames(2);
		Give(KEY_6);
		EXPECT_EQ(Selected(), 1) << in.name;
	}
}

TEST_F(ServiceRom, IgnoresAJoystickPortThatNothingAnswers)
{
	for(byte floating : {byte(0xFF), byte(0xE4), byte(0x3C)}) // up/down/fire bits with bits 5-7
	{
		Start();
		machine->joy->state = floating;
		machine->Frames(60);
		EXPECT_EQ(Selected(), 0) << std::hex << int(floating);
		EXPECT_EQ(machine->rom->Page(), ROM_SERVICE) << std::hex << int(floating);
	}
	Start(false);
	machine->Frames(60);
	EXPECT_EQ(Selected(), 0);
	Give(KEY_6);
	EXPECT_EQ(Selected(), 1) << "keys work without a joystick";
}

namespace
{
struct eChoice
{
	const char* name;
	int downs;     // presses of 6 from the first line
	bool joystick; // start with fire instead of ENTER
	int rom_page;  // the system reached
};

void PrintTo(const eChoice& c, std::ostream* os)
{
	*os << c.name;
}

class ServiceRomStarts : public ServiceRom, public testing::WithParamInterface<eChoice>
{
};
} // namespace

TEST_P(ServiceRomStarts, TheChosenSystemAtItsResetEntry)
{
	const eChoice& c = GetParam();
	Start();
	for(int n = 0; n < c.downs; ++n)
		Give(KEY_6);
	ASSERT_EQ(Selected(), c.downs);
	eEntry entry;
	entry_log = &entry;
	last_pc = 0;
	machine->cpu->step_hook = RecordEntry;
	Give(c.joystick ? JOY_FIRE : KEY_ENTER);
	machine->cpu->step_hook = nullptr;
	ASSERT_TRUE(entry.seen) << "the menu did not leave through its paging code";
	EXPECT_EQ(entry.pc, 0);
	EXPECT_EQ(entry.rom_page, c.rom_page);
	EXPECT_EQ(entry.slot0, c.rom_page);
	EXPECT_EQ(entry.followed, FOLLOW);
	EXPECT_TRUE(entry.stayed) << "the first instructions ran in another page or above 4000h";
	EXPECT_EQ(machine->memory.Page(3), RAM_0);
}

INSTANTIATE_TEST_SUITE_P(Choices, ServiceRomStarts,
	testing::Values(eChoice{"TrDos", 0, false, ROM_TRDOS}, eChoice{"Basic128", 1, false, ROM_128},
		eChoice{"Basic48", 2, false, ROM_48}, eChoice{"Basic48ByFire", 2, true, ROM_48},
		eChoice{"TrDosByFire", 0, true, ROM_TRDOS}),
	[](const testing::TestParamInfo<eChoice>& info) { return std::string(info.param.name); });

// The menu needs nothing from the other ROMs: with the open replacements of the 128K and
// 48K ROMs it looks and works the same.
TEST_F(ServiceRom, WorksWithTheOpenReplacementRoms)
{
	const std::string stub = "/usr/share/spectrum-roms/opense-stub.rom", basic = "/usr/share/spectrum-roms/opense.rom";
	if(!std::filesystem::exists(stub) || !std::filesystem::exists(basic))
		GTEST_SKIP() << "the open replacement ROMs (Debian package opense-basic) are not installed";
	UseRom(stub, "sos128.rom");
	UseRom(basic, "sos48.rom");
	Start();
	const std::vector<eLine> lines = Lines();
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[1].text, "128 BASIC");
	Give(KEY_A);
	Give(KEY_A);
	ASSERT_EQ(Selected(), 2);
	eEntry entry;
	entry_log = &entry;
	last_pc = 0;
	machine->cpu->step_hook = RecordEntry;
	Give(KEY_ENTER);
	machine->cpu->step_hook = nullptr;
	ASSERT_TRUE(entry.seen);
	EXPECT_EQ(entry.pc, 0);
	EXPECT_EQ(entry.rom_page, ROM_48);
	EXPECT_EQ(entry.slot0, ROM_48);
}

// Each system goes on to boot as from its own reset: its start-up screen, read back through
// the character set of the 48K BASIC ROM, which all three print with.
TEST_F(ServiceRom, EachChoiceBootsItsSystem)
{
	struct eBoot
	{
		int downs;
		const char* texts[2];
	};
	const eBoot boots[] = {
		{0, {"TR-DOS Ver 5.03", "A>"}},
		{1, {"128 BASIC", "1986 Sinclair Research Ltd"}},
		{2, {"1982 Sinclair Research Ltd", nullptr}},
	};
	for(const eBoot& b : boots)
	{
		Start();
		for(int n = 0; n < b.downs; ++n)
			Give(KEY_6);
		Give(KEY_ENTER);
		machine->Frames(250);
		std::string shown;
		for(int row = 0; row < 24; ++row)
			shown += ScreenText(row, machine->memory.PagePtr(ROM_48) + 0x3D00) + "\n";
		for(const char* text : b.texts)
		{
			if(text)
			{
				EXPECT_NE(shown.find(text), std::string::npos) << "choice " << b.downs << " shows:\n" << shown;
			}
		}
	}
}

// Without a TR-DOS image the menu starts on 128 BASIC, and TR-DOS chosen says why it does
// not start and leaves the menu working.
TEST_F(ServiceRom, WithoutTrDosStartsOn128BasicAndRefusesTrDos)
{
	std::filesystem::remove(folder / "res/rom/dos513f.rom");
	eMenuMachine* m = Start();
	ASSERT_EQ(Lines().size(), 3u);
	EXPECT_EQ(Selected(), 1) << "128 BASIC";
	Give(KEY_Q);
	ASSERT_EQ(Selected(), 0);
	Give(KEY_ENTER);
	m->Frames(5);
	EXPECT_EQ(m->rom->Page(), ROM_SERVICE);
	const std::vector<eLine> lines = Lines();
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[3].text, "no TR-DOS ROM");
	EXPECT_GT(lines[3].row, lines[2].row);
	Give(KEY_A);
	EXPECT_EQ(Selected(), 1) << "the menu still moves";
}
