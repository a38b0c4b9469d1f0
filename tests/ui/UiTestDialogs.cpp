// The menu, the on-screen keyboard and the file browser, driven through the machine
// handler's OnKey as the main loop drives them, and checked on the layer it hands out.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "options/RecentFiles.h"
#include "platform/Requests.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/platform/FakeHandler.h"
#include "tests/support/MenuLines.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/ui/UiPixels.h"
#include "ui/Desktop.h"
#include "ui/FileOpenDialog.h"
#include "ui/FirstStartHelp.h"
#include "ui/HelpDialog.h"
#include "ui/KeysDialog.h"
#include "io/Io.h"
#include "ui/ListControl.h"
#include "ui/MainDialog.h"
#include "ui/Menu.h"
#include "ui/OptionButton.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/OptionOpenFile.h"

using namespace xPlatform;
using namespace xTest;

namespace
{
// Time stands still between loop steps, so a key held over several OnLoop calls still counts as
// one press.
long long frozen_clock()
{
	return 0; // no key ever repeats
}

// Makes one level only, so parents have to be made first. A failed ASSERT leaves this helper but
// not the test that called it.
void MakeDir(const std::string& path)
{
	ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// The file stays empty: the browser tests go by names, not by contents.
void MakeFile(const std::string& path)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	std::fclose(f);
}

// The first line of the browser's list: under the folder's line.
constexpr int BROWSER_ROW0 = 14 + 6 + 2;

// Label and value are set at the two ends of 19 characters: "joystick" and "kempston" take 8 each,
// which leaves 3 spaces. With an empty value the padding makes TextMismatch check that the rest of
// the line is blank.
std::string Line(const char* name, const char* value)
{
	const std::string n(name), v(value);
	return n + std::string(std::max<int>(0, 19 - int(n.size() + v.size())), ' ') + v;
}

// Menu line k: its label starts at 16, 14 + 7k (centred in 14 .. 132), six rows high with a
// row of panel under it.
int MenuRow(int k)
{
	return 14 + 7 * k;
}
int MenuRowEnd(int k)
{
	return MenuRow(k) + 6;
}

// Runs a whole machine handler by keys and loop steps, and checks the outcome on the interface
// layer, in the options and at the machine's ports.
class Dialogs : public testing::Test
{
protected:
	// The menu's line and the browser's folder are kept outside the handler, so both are forgotten
	// here; otherwise a test would start where the one before it stopped. The last file "/" stands
	// for no file opened yet.
	void SetUp() override
	{
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		guard = std::make_unique<eOptionsGuard>();
		xUi::eDesktop::Clock(frozen_clock);
		xUi::eMenu::ForgetLine();
		xUi::eFileOpenDialog::ForgetFolder();
		handler.OnInit();
		handler.Pause(true); // loop steps update the interface only
		OpLastFile("/");
	}
	// The handler is shut down while the options guard and the ROM root still exist. The clock is
	// set back because it is shared by all desktops, not owned by this test.
	void TearDown() override
	{
		handler.Pause(false);
		handler.OnDone();
		xUi::eDesktop::Clock(nullptr);
		guard.reset();
		root.reset();
	}
	// The key carries the flags of the chosen joystick, and one loop step follows so that the
	// interface has acted on it before the test looks.
	void Press(char key, dword extra = 0)
	{
		handler.OnKey(key, OpJoyKeyFlags() | KEY_FLAG_DOWN | extra);
		handler.OnLoop();
	}
	// Without KEY_FLAG_DOWN the same call means that the key goes up.
	void Release(char key)
	{
		handler.OnKey(key, OpJoyKeyFlags());
		handler.OnLoop();
	}
	void Tap(char key, int times = 1)
	{
		for(int i = 0; i < times; ++i)
		{
			Press(key);
			Release(key);
		}
	}
	bool Shown() const { return handler.UiScreenData() != nullptr; }
	// Gives -1 when no dialog is shown, so tests can compare without a null check.
	int ShownId() const
	{
		const xUi::eControl* c = handler.MainDialog()->Shown();
		return c ? c->id : -1;
	}
	// For the keyboard the high byte of the port picks the half row, and a bit reads 0 while its
	// key is down. The Kempston port is the other way round: a bit is 1 while pressed.
	byte Port(word port) { return handler.Machine()->Devices().In(port, 0); }

	std::unique_ptr<eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	eVazezeHandler handler;
};
} // namespace

TEST_F(Dialogs, EscapeOpensTheMenuOverItsRectangleAndClosesIt)
{
	xOptions::eOptionB::Find("joystick")->Value("kempston"); // the arrows reach port 1Fh
	EXPECT_EQ(handler.UiScreenData(), nullptr);
	Tap('m');
	ASSERT_TRUE(Shown());
	EXPECT_EQ(handler.UiScreenData(), xUi::Screen());
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU);
	auto* menu = static_cast<xUi::eDialog*>(handler.MainDialog()->Shown());
	const int n = xTest::MenuLineCount();
	// From the top at 8 come a border of 6, n lines of 7 rows less the spare row after the last,
	// and a border of 6: 8 + 6 + 7n - 1 + 6. Ten lines would end at 89.
	const int bottom = 19 + 7 * n;
	EXPECT_EQ(menu->ChildCount(), n);
	EXPECT_EQ(menu->rect, (xUi::eRect{8, 8, 138, bottom}));
	// Right and bottom are exclusive: column 137 is still panel, column 138 is already clear.
	EXPECT_EQ(Pixel(8, 8), xUi::COLOR_PANEL.Word());
	EXPECT_EQ(Pixel(137, bottom - 1), xUi::COLOR_PANEL.Word());
	EXPECT_EQ(Pixel(138, 8), 0u);
	EXPECT_EQ(Pixel(137, bottom), 0u);
	EXPECT_EQ(Pixel(7, 50), 0u);
	EXPECT_EQ(Background(14, MenuRow(0), 132, MenuRowEnd(0)), xUi::COLOR_FOCUS.Word()) << "first line focused";
	const char* lines[][2] = {{"open file", ">"}, {"save state", ""}, {"load state", ""}, {"state slot", "1"},
		{"rewind", ""}, {"joystick", "kempston"}, {"keys", ">"}, {"sound", "mix"}, {"sound chip", "ay"},
		{"ay stereo", "abc"}, {"volume", "50%"}, {"tape", "none"}, {"tape blocks", ">"}, {"fast tape", "on"},
		{"auto play image", "on"}, {"tape start", "auto"}, {"resume", "off"}, {"drive", "A"}, {"disk write", "on"},
		{"mode 48k", "off"}, {"pause", "off"}, {"menu pauses", "on"}, {"reset", ""}, {"help", ">"},
		{"quit", ""}};
	// Each line is looked up by its name, so this table need not follow the menu's order or hold
	// every line of it.
	for(const auto& [name, value] : lines)
		EXPECT_EQ(TextMismatch(16, MenuRow(xTest::MenuLineOf(name)), Line(name, value)), -1) << name;
	// Keys stay with the interface while it is shown.
	Press('u');
	// Bit 3 of the Kempston port is up. It must stay 0 here and turn 1 below, once the menu is
	// closed, which shows that the same key reaches the machine again.
	EXPECT_EQ(Port(0x001F) & 0x08, 0) << "up did not reach the Kempston joystick";
	Release('u');
	Tap('m');
	EXPECT_FALSE(Shown());
	EXPECT_EQ(Pixel(8, 8), 0u) << "the menu is gone from the layer";
	EXPECT_EQ(Pixel(137, bottom - 1), 0u);
	Press('u');
	EXPECT_EQ(Port(0x001F) & 0x08, 0x08) << "with nothing shown the joystick gets it";
	Release('u');
}

TEST_F(Dialogs, RightStepsTheJoystickLineInPlace)
{
	const int joystick = xTest::MenuLineOf("joystick");
	Tap('m');
	Tap('d', joystick);
	EXPECT_EQ(TextMismatch(16, MenuRow(joystick), "joystick       auto"), -1) << "the default";
	Tap('r');
	EXPECT_EQ(TextMismatch(16, MenuRow(joystick), "joystick   kempston"), -1);
	Tap('r');
	EXPECT_EQ(TextMismatch(16, MenuRow(joystick), "joystick     cursor"), -1);
	// The option takes effect at once. Press and Release add these flags to each key, so the keys
	// that follow already carry the cursor flag, and the menu must still obey them.
	EXPECT_EQ(OpJoyKeyFlags(), dword(KEY_FLAG_CURSOR));
	EXPECT_EQ(Background(14, MenuRow(joystick), 132, MenuRowEnd(joystick)), xUi::COLOR_FOCUS.Word());
	Tap('l', 2);
	EXPECT_EQ(TextMismatch(16, MenuRow(joystick), "joystick       auto"), -1) << "wrapped round";
	Tap('f'); // pressing the line steps forwards
	EXPECT_EQ(TextMismatch(16, MenuRow(joystick), "joystick   kempston"), -1);
	EXPECT_EQ(OpJoyKeyFlags(), dword(KEY_FLAG_KEMPSTON));
}

TEST_F(Dialogs, CommandLinesIgnoreLeftAndRight)
{
	Tap('m');
	Tap('d'); // "save state"
	Tap('l');
	Tap('r');
	EXPECT_EQ(TextMismatch(16, MenuRow(1), "save state"), -1);
	Tap('f'); // the last file is "/": there is no snapshot to save
	EXPECT_EQ(std::string(OpLastFile()), "/");
	const int quit = xTest::MenuLineOf("quit");
	Tap('d', quit - 1);
	Tap('r');
	Tap('l');
	// Left and right step a value, and a command has none: neither key may set off the quit
	// request. Only the press below does.
	EXPECT_FALSE(OpQuit());
	EXPECT_EQ(TextMismatch(16, MenuRow(quit), "quit"), -1);
	// The label takes four characters of 6 pixels, so the area checked starts at 40 and runs to
	// the end of the line.
	EXPECT_FALSE(AnyWhite(16 + 4 * 6, MenuRow(quit), 132, MenuRowEnd(quit))) << "quit shows no value";
	Tap('f');
	EXPECT_TRUE(OpQuit());
}

TEST_F(Dialogs, SpaceOnALineStepsOnceAndLatchesInvisibly)
{
	const int sound = xTest::MenuLineOf("sound");
	Tap('m');
	Tap('d', sound);
	// Space latches a button instead of clicking it. Latching steps the option once, and the
	// second space only undoes the latch; stepping on both would move the sound on twice.
	Tap(' ');
	EXPECT_EQ(OpSound(), 0) << "from mix round to the beeper";
	EXPECT_EQ(Background(14, MenuRow(sound), 132, MenuRowEnd(sound)), xUi::COLOR_FOCUS.Word()) << "no latch colour in the menu";
	Tap(' '); // releases the latch: no step
	EXPECT_EQ(OpSound(), 0);
}

TEST_F(Dialogs, MenuWrapsRoundAndOpensOnTheLineItWasLeftOn)
{
	const int n = xTest::MenuLineCount(), sound = xTest::MenuLineOf("sound");
	// Finds the focused line by its colour on the layer rather than by asking the menu. Background
	// leaves out the white label pixels; -1 means that no line has the focus colour.
	const auto focused = [&] {
		for(int k = 0; k < n; ++k)
		{
			if(Background(14, MenuRow(k), 132, MenuRowEnd(k)) == xUi::COLOR_FOCUS.Word())
				return k;
		}
		return -1;
	};
	Tap('m');
	EXPECT_EQ(focused(), 0);
	Tap('u');
	EXPECT_EQ(focused(), n - 1) << "up from the first line: the last";
	Tap('d');
	EXPECT_EQ(focused(), 0) << "down from the last line: the first";
	Tap('d', sound);
	EXPECT_EQ(focused(), sound);
	// The first tap closes the menu, the second opens it again.
	Tap('m');
	Tap('m');
	EXPECT_EQ(focused(), sound) << "the menu opens again where it was left";
	Tap('k'); // the keyboard in between
	Tap('m');
	EXPECT_EQ(focused(), sound);
	// Moving over the line and reopening the menu must not have changed its value.
	EXPECT_EQ(TextMismatch(16, MenuRow(sound), Line("sound", "mix")), -1);
}

TEST_F(Dialogs, MenuAndKeyboardReplaceEachOther)
{
	Tap('k');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_KEYBOARD);
	EXPECT_EQ(Pixel(143, 8), xUi::COLOR_PANEL.Word());
	Tap('m');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU);
	// This is the last pixel inside the keyboard's rectangle, which ends at 312, 78; the menu does
	// not reach that far right, so it must be clear.
	EXPECT_EQ(Pixel(311, 77), 0u) << "the keyboard is gone";
	EXPECT_EQ(Pixel(8, 8), xUi::COLOR_PANEL.Word());
	Tap('k');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_KEYBOARD);
	EXPECT_EQ(Pixel(8, 8), 0u);
	Tap('k');
	EXPECT_FALSE(Shown());
}

namespace
{
// Key (r, c) of the on-screen keyboard on the layer.
xUi::eRect KeyRect(int r, int c)
{
	// Keys are 13 by 8 pixels on a grid of 16, inside a border of 6. Key (3, 9) runs from 293, 62
	// to 306, 70.
	return {143 + 6 + 16 * c, 8 + 6 + 16 * r, 143 + 19 + 16 * c, 8 + 14 + 16 * r};
}
// White label pixels are left out, so this gives the key's state colour, or 0xFFFFFFFF if the key
// is not of one colour.
dword KeyBackground(int r, int c)
{
	const xUi::eRect k = KeyRect(r, c);
	return Background(k.left, k.top, k.right, k.bottom);
}
} // namespace

TEST_F(Dialogs, KeyboardOpensOnOneWithFortyKeys)
{
	Tap('k');
	auto* keyboard = static_cast<xUi::eDialog*>(handler.MainDialog()->Shown());
	EXPECT_EQ(keyboard->ChildCount(), 40);
	EXPECT_EQ(keyboard->rect, (xUi::eRect{143, 8, 312, 78}));
	EXPECT_EQ(KeyBackground(0, 0), xUi::COLOR_FOCUS.Word());
	EXPECT_EQ(KeyBackground(0, 1), xUi::COLOR_PANEL.Word());
	// Labels are centred in the 13 by 8 key: one character of 6 pixels leaves 3 on its left, two
	// leave none, and the 6 rows of the font start one row down.
	EXPECT_EQ(TextMismatch(KeyRect(0, 0).left + 3, KeyRect(0, 0).top + 1, "1"), -1);
	EXPECT_EQ(TextMismatch(KeyRect(2, 9).left, KeyRect(2, 9).top + 1, "EN"), -1);
	Tap('d', 3);
	Tap('r', 9);
	EXPECT_EQ(KeyBackground(3, 9), xUi::COLOR_FOCUS.Word()) << "Sp";
	Press('f');
	// In this half row bit 0 is SPACE. It reads 0 only between Press and Release, so the key
	// follows the button for as long as it is held.
	EXPECT_EQ(Port(0x7FFE) & 0x01, 0) << "SPACE down while held";
	Release('f');
	EXPECT_EQ(Port(0x7FFE) & 0x01, 1);
}

// The keyboard opens where it was left; LALT is ENTER wherever the focus is.
TEST_F(Dialogs, KeyboardRemembersItsKeyAndLaltIsEnter)
{
	// Bit 0 of the first half row is ENTER, bit 2 of the second is E.
	constexpr word ROW_ENTER = 0xBFFE, ROW_QWERT = 0xFBFE;
	Tap('k');
	Tap('d');
	Tap('r', 2);
	ASSERT_EQ(KeyBackground(1, 2), xUi::COLOR_FOCUS.Word()) << "E";
	Tap('k');
	ASSERT_FALSE(Shown());
	Tap('k');
	EXPECT_EQ(KeyBackground(1, 2), xUi::COLOR_FOCUS.Word()) << "opened again on E";
	EXPECT_EQ(KeyBackground(0, 0), xUi::COLOR_PANEL.Word());
	Press('e');
	EXPECT_EQ(Port(ROW_ENTER) & 0x01, 0) << "ENTER down";
	// The focus is on E, so this tells a press of ENTER from a press of the focused key.
	EXPECT_EQ(Port(ROW_QWERT) & 0x04, 0x04) << "not the focused E";
	Release('e');
	EXPECT_EQ(Port(ROW_ENTER) & 0x01, 0x01);
	// The key is forgotten while the keyboard is still shown. The next tap closes it, and closing
	// must not store E again, or the one after would open on E.
	xUi::eKeyboard::ForgetKey();
	Tap('k');
	Tap('k');
	EXPECT_EQ(KeyBackground(0, 0), xUi::COLOR_FOCUS.Word()) << "a new run opens on 1";
}

// CAPS SHIFT and SYMBOL SHIFT pressed on the keyboard stay down, shown latched, until the
// next key has gone down and up.
TEST_F(Dialogs, KeyboardShiftsStayDownForTheNextKey)
{
	// CAPS SHIFT is bit 0 and Z bit 1 of the first half row; SYMBOL SHIFT is bit 1 of the second.
	constexpr word ROW_CAPS = 0xFEFE, ROW_BNMSS = 0x7FFE;
	Tap('k');
	Tap('d', 3);
	// Tap has also let the button go, so whatever is still down below is held by the latch.
	Tap('f'); // Cs
	EXPECT_EQ(Port(ROW_CAPS) & 0x01, 0) << "CAPS SHIFT stays down";
	EXPECT_EQ(KeyBackground(3, 0), xUi::COLOR_LATCHED_FOCUS.Word());
	Tap('r');
	Press('f'); // Z
	// Both bits have to be 0 in the same reading, since the machine sees a shifted key only when
	// the two are down together.
	EXPECT_EQ(Port(ROW_CAPS) & 0x03, 0) << "CAPS SHIFT with Z";
	Release('f');
	// One more loop step runs before the reading, so that the shift has time to come up after the
	// key it was meant for.
	handler.OnLoop();
	EXPECT_EQ(Port(ROW_CAPS) & 0x03, 0x03) << "both up after the key";
	EXPECT_EQ(KeyBackground(3, 0), xUi::COLOR_PANEL.Word());
	// Z is in column 1, so seven steps right reach column 8, next to SPACE.
	Tap('r', 7); // Ss
	Tap('f');
	EXPECT_EQ(Port(ROW_BNMSS) & 0x02, 0) << "SYMBOL SHIFT stays down";
	Tap('f'); // a second press lets it go
	EXPECT_EQ(Port(ROW_BNMSS) & 0x02, 0x02);
}

TEST_F(Dialogs, HeldTabHoldsCapsShiftForTheTypedKey)
{
	Tap('k');
	// This press also moves the focus from 1 down to Q, the first of the three steps to the bottom
	// row.
	Press('d', KEY_FLAG_SHIFT); // TAB held: the key event carries the shift
	EXPECT_EQ(Port(0xFEFE) & 0x01, 0) << "CAPS SHIFT held";
	EXPECT_EQ(KeyBackground(3, 0), xUi::COLOR_PANEL.Word()) << "Cs pushed without a latch looks unchanged";
	// Release passes no KEY_FLAG_SHIFT, so each of the next presses has to bring the shift again.
	Release('d');
	// Two more steps down reach row 3, where the focus lands on Cs itself; the step right then
	// puts it on Z.
	for(int i = 0; i < 2; ++i)
	{
		Press('d', KEY_FLAG_SHIFT);
		Release('d');
	}
	Press('r', KEY_FLAG_SHIFT); // from Cs to Z
	Release('r');
	Press('f', KEY_FLAG_SHIFT);
	EXPECT_EQ(Port(0xFEFE) & 0x03, 0) << "CAPS SHIFT and Z";
	Release('f');
	// The release came without the shift flag, so Z and CAPS SHIFT must both be up again.
	EXPECT_EQ(Port(0xFEFE) & 0x03, 0x03);
}

TEST_F(Dialogs, LatchedSpaceStaysDownUntilTheNextSpace)
{
	Tap('k');
	Tap('d', 3);
	Tap('r', 9);
	Tap(' ');
	// The latch must not wear off by itself: loop steps without any key leave SPACE down.
	for(int i = 0; i < 5; ++i)
		handler.OnLoop();
	EXPECT_EQ(Port(0x7FFE) & 0x01, 0) << "SPACE stays down";
	EXPECT_EQ(KeyBackground(3, 9), xUi::COLOR_LATCHED_FOCUS.Word());
	Tap('l');
	// A latched key has two colours, with and without the focus. Moving away changes the colour
	// but does not let the key go.
	EXPECT_EQ(KeyBackground(3, 9), xUi::COLOR_LATCHED.Word());
	EXPECT_EQ(Port(0x7FFE) & 0x01, 0);
	Tap('r');
	// The latch belongs to the key, so the focus has to be back on SPACE before a second press can
	// release it.
	Tap(' ');
	EXPECT_EQ(Port(0x7FFE) & 0x01, 1);
	EXPECT_EQ(KeyBackground(3, 9), xUi::COLOR_FOCUS.Word());
}

TEST_F(Dialogs, OpenFileWalksUpToTheFolderJustLeft)
{
	const std::string base = root->Dir() + "/games/";
	MakeDir(base);
	MakeDir(base + "tapes");
	MakeDir(base + "disks");
	MakeFile(base + "tapes/jet.tap");
	// The browser opens in the folder of the last file, which is how the test places it.
	OpLastFile((base + "tapes/jet.tap").c_str());
	Tap('m');
	Tap('f'); // "open file"
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_FILE_OPEN);
	auto* browser = static_cast<xUi::eFileOpenDialog*>(handler.MainDialog()->Shown());
	EXPECT_EQ(std::string(browser->Path()), base + "tapes/");
	EXPECT_EQ(browser->rect, (xUi::eRect{8, 8, 312, 180}));
	xUi::eList* list = browser->List();
	ASSERT_EQ(list->Count(), 2) << "\"..\" and the tape";
	EXPECT_EQ(std::string(list->ItemText(0)), "..");
	EXPECT_EQ(std::string(list->ItemText(1)), "jet.tap");
	// The folder on the first line, cut from the left to the 48 characters that fit.
	const std::string path = base + "tapes/";
	// A longer path keeps its end, the part that tells folders apart: ".." and the last 46
	// characters make 48.
	const std::string shown = path.size() <= 48 ? path : ".." + path.substr(path.size() - 46);
	EXPECT_EQ(TextMismatch(14, 14, shown), -1) << shown;
	EXPECT_EQ(TextMismatch(14, BROWSER_ROW0, ".."), -1);
	// The browser opens with ".." selected, so one press goes up a level.
	Tap('f');
	EXPECT_EQ(std::string(browser->Path()), base);
	ASSERT_GE(list->Selected(), 0);
	EXPECT_EQ(std::string(list->ItemText(list->Selected())), "tapes");
	// The list holds "..", "disks" and "tapes", so "tapes" is at index 2 and its row starts at 22
	// + 12 = 34.
	const int row = BROWSER_ROW0 + 6 * list->Selected();
	EXPECT_EQ(Background(14, row, 306, row + 6), xUi::COLOR_SELECTION.Word());
	EXPECT_EQ(TextMismatch(14, row, "tapes"), -1);
	Tap('m'); // the menu replaces the browser
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU);
}

namespace
{
// A handler that opens .tap and .z80 files and records what it was asked to open; the
// browser lists the files it opens.
struct eOpeningHandler : public eFakeHandler
{
	// The comparison minds case, so "e.TAP" is refused, and a bare ".tap" is too short. It is
	// static so that the browser's filter can use it without a handler object.
	static bool Opens(const char* name)
	{
		const std::string n(name);
		return n.size() > 4 && (n.substr(n.size() - 4) == ".tap" || n.substr(n.size() - 4) == ".z80");
	}
	bool CanOpenFile(const char* name) override { return Opens(name); }
	bool OpenFile(const char* name, const void*, size_t) override
	{
		opened.push_back(name);
		// The name is recorded and the opening then reported as failed, which lets a test check
		// that the browser closes even so.
		return false;
	}
	std::vector<std::string> opened;
};

// Runs the desktop and its main dialog without a machine. File requests therefore have to be
// carried out by hand, which Choose does with the recording handler.
class Browser : public testing::Test
{
protected:
	void SetUp() override
	{
		// No machine handler is started here to load the font, and the pixel checks need it.
		LoadFont();
		char tmpl[] = "/tmp/zorvexa-browser-XXXXXX";
		dir = std::string(mkdtemp(tmpl)) + "/";
		desktop = new xUi::eDesktop;
		main_dialog = new xUi::eMainDialog;
		// The main dialog is handed over to the desktop; TearDown deletes the desktop alone.
		desktop->Insert(main_dialog);
		desktop->Update();
		xUi::eFileOpenDialog::CanOpen([](const char* name) { return eOpeningHandler::Opens(name); });
	}
	void TearDown() override
	{
		// The filter is set for the whole class, not for one dialog, so it is taken out before the
		// next test.
		xUi::eFileOpenDialog::CanOpen(nullptr);
		delete desktop;
		std::system(("rm -rf '" + dir + "'").c_str());
	}
	// The remembered folder would win over the last file's, so it is forgotten first. The folder
	// must end in a slash; the file "x" in it need not exist, as only the folder part counts.
	// Gives null if no browser came up.
	xUi::eFileOpenDialog* Open(const std::string& folder)
	{
		xUi::eFileOpenDialog::ForgetFolder();
		OpLastFile((folder + "x").c_str());
		xUi::OptionOpenFile().Change(true);
		desktop->Update();
		desktop->Update();
		return static_cast<xUi::eFileOpenDialog*>(main_dialog->Shown());
	}
	std::vector<std::string> Items(xUi::eFileOpenDialog* b)
	{
		std::vector<std::string> items;
		for(int i = 0; i < b->List()->Count(); ++i)
			items.push_back(b->List()->ItemText(i));
		return items;
	}
	// Selects the item by its text and presses it. A chosen file only becomes a request, which
	// CarryOutRequests passes to the handler after the update; a chosen folder is entered by the
	// dialog itself. The browser must be the dialog shown.
	void Choose(const char* item)
	{
		auto* b = static_cast<xUi::eFileOpenDialog*>(main_dialog->Shown());
		b->List()->Item(item);
		desktop->OnKey('f', KEY_FLAG_DOWN);
		desktop->OnKey('f', 0);
		desktop->Update();
		xPlatform::CarryOutRequests(handler);
	}

	eOptionsGuard guard;
	eOpeningHandler handler;
	std::string dir;
	xUi::eDesktop* desktop = nullptr;
	xUi::eMainDialog* main_dialog = nullptr;
};
} // namespace

TEST_F(Browser, FoldersFirstThenTheFilesAHandlerOpensEachSortedWithoutCaseDotsHidden)
{
	for(const char* d : {"sub", "Alpha", ".hidden", "beta"})
		MakeDir(dir + d);
	// 56 characters, 8 more than a line of the list can show.
	const std::string long_name = std::string(52, 'x') + ".tap";
	for(const std::string& f : {std::string("d.z80"), std::string("b.png"), std::string("c.txt"), std::string("B.tap"),
			std::string("a.tap"), std::string(".dot.tap"), std::string("e.TAP"), long_name})
		MakeFile(dir + f);
	xUi::eFileOpenDialog* b = Open(dir);
	ASSERT_NE(b, nullptr);
	// "a.tap" comes before "B.tap" because case is ignored in sorting, yet "e.TAP" is missing
	// because the handler's test of the extension minds case. The names starting with a dot are
	// left out, even the one ending in .tap.
	EXPECT_EQ(Items(b),
		(std::vector<std::string>{"..", "Alpha", "beta", "sub", "a.tap", "B.tap", "d.z80", long_name}));
	EXPECT_EQ(TextMismatch(14, BROWSER_ROW0 + 6 * 1, "Alpha/"), -1) << "a folder is marked";
	EXPECT_EQ(TextMismatch(14, BROWSER_ROW0, ".."), -1);
	// Looks at the two cells after the dots: the slash that marks other folders would show in the
	// first.
	EXPECT_FALSE(AnyWhite(14 + 2 * 6, BROWSER_ROW0, 14 + 4 * 6, BROWSER_ROW0 + 6)) << "\"..\" is not";
	EXPECT_EQ(TextMismatch(14, BROWSER_ROW0 + 6 * 4, "a.tap"), -1);
	// The list's line holds 48 characters: a longer name is cut, ending in "..."; the whole
	// name is the hint for the status line.
	const int k = 7;
	// 45 characters and three dots fill the 48 of the line.
	EXPECT_EQ(TextMismatch(14, BROWSER_ROW0 + 6 * k, long_name.substr(0, 45) + "..."), -1);
	EXPECT_EQ(b->Hint(), nullptr) << "\"..\" fits";
	// The hint follows the selection: it is null as long as the selected name fits its line.
	b->List()->Item(long_name.c_str());
	ASSERT_NE(b->Hint(), nullptr);
	EXPECT_EQ(std::string(b->Hint()), long_name);
	EXPECT_EQ(std::string(main_dialog->Hint()), long_name);
	Choose(long_name.c_str());
	// The handler gets the full path, although the list shows the name cut.
	EXPECT_EQ(handler.opened, std::vector<std::string>{dir + long_name});
	EXPECT_EQ(main_dialog->Shown(), nullptr) << "closed on the next update, although opening failed";
	EXPECT_EQ(Pixel(8, 8), 0u);
}

TEST_F(Browser, OpensInTheFolderLastShownElseTheLastFilesElseTheWorkingDirectory)
{
	MakeDir(dir + "games");
	MakeFile(dir + "games/jet.tap");
	xUi::eFileOpenDialog::ForgetFolder();
	OpLastFile("/");
	EXPECT_EQ(xUi::eFileOpenDialog::StartFolder(), xIo::WorkingFolder()) << "nothing opened yet";
	// A last file whose folder no longer exists must not lead the browser into a folder it cannot
	// read.
	OpLastFile((dir + "gone/jet.tap").c_str());
	EXPECT_EQ(xUi::eFileOpenDialog::StartFolder(), xIo::WorkingFolder()) << "the last file's folder is gone";
	OpLastFile((dir + "games/jet.tap").c_str());
	EXPECT_EQ(xUi::eFileOpenDialog::StartFolder(), dir + "games/");
	xUi::OptionOpenFile().Change(true);
	desktop->Update();
	desktop->Update();
	auto* b = static_cast<xUi::eFileOpenDialog*>(main_dialog->Shown());
	ASSERT_NE(b, nullptr);
	Choose("..");
	EXPECT_EQ(std::string(b->Path()), dir);
	desktop->OnKey('m', KEY_FLAG_DOWN); // the menu replaces the browser
	desktop->OnKey('m', 0);
	// The last file still names games/, so this result can only come from the folder remembered
	// while browsing.
	EXPECT_EQ(xUi::eFileOpenDialog::StartFolder(), dir) << "the folder last shown, though no file was opened there";
}

TEST_F(Browser, RootHasNoParentAndUnreadableFoldersShowOnlyIt)
{
	xUi::eFileOpenDialog* b = Open("/");
	ASSERT_NE(b, nullptr);
	const std::vector<std::string> items = Items(b);
	EXPECT_TRUE(std::find(items.begin(), items.end(), "..") == items.end());
	EXPECT_TRUE(std::find(items.begin(), items.end(), "tmp") != items.end());
	// The browser is built directly on a folder that does not exist and put into a main dialog of
	// its own, apart from the one on the desktop.
	xUi::eMainDialog holder;
	b = new xUi::eFileOpenDialog((dir + "missing/").c_str());
	holder.Insert(b);
	// A folder that cannot be read still offers "..", so there is a way out of it.
	EXPECT_EQ(Items(b), std::vector<std::string>{".."});
	// This dialog is not on the desktop and gets no keys, so the list's report is made by hand.
	b->OnNotify(0, 0); // "..", as the list reports a press
	EXPECT_EQ(std::string(b->Path()), dir);
	EXPECT_EQ(b->List()->Selected(), 0) << "the folder left is not listed: the selection stays on the first";
}

TEST_F(Browser, FolderBeyondThePathBufferIsNotEntered)
{
	std::string deep = dir;
	// Each step adds 201 characters. The temporary folder has 28, so the path grows over 229, 430
	// and 631 to 832 and stops there, which leaves 191 for the last name, within the 255 a file
	// system commonly allows.
	while(deep.size() + 201 < 850)
	{
		deep += std::string(200, 'd') + "/";
		MakeDir(deep);
	}
	// The longest name the folder walk can still tell as a folder (its full path takes 1023
	// characters); entering it would need one more for the separator.
	const std::string wide(1023 - deep.size(), 'e');
	MakeDir(deep + wide);
	MakeDir(deep + "ok");
	xUi::eFileOpenDialog* b = Open(deep);
	ASSERT_EQ(std::string(b->Path()), deep);
	const std::vector<std::string> items = Items(b);
	ASSERT_TRUE(std::find(items.begin(), items.end(), wide) != items.end());
	Choose(wide.c_str());
	// Refusing the folder keeps the selection where it was, so the list looks as if nothing had
	// been pressed.
	EXPECT_EQ(std::string(b->List()->ItemText(b->List()->Selected())), wide);
	EXPECT_EQ(std::string(b->Path()), deep) << "would not fit: stays";
	Choose("ok");
	EXPECT_EQ(std::string(b->Path()), deep + "ok/");
	Choose("..");
	EXPECT_EQ(std::string(b->Path()), deep);
	// Going up selects the folder just left, not the first line.
	EXPECT_EQ(std::string(b->List()->ItemText(b->List()->Selected())), "ok");
}

TEST_F(Dialogs, KeysLineOpensTheButtonMapOfTheLastFilesGame)
{
	// Pads to the full width of the dialog's line. Name and value together must not exceed
	// LINE_CHARS, as the subtraction is unsigned and would wrap to a huge count.
	const auto line = [](const char* name, const char* value) {
		const std::string n(name), v(value);
		return n + std::string(size_t(xUi::eKeysDialog::LINE_CHARS) - n.size() - v.size(), ' ') + v;
	};
	// The button lines start 8 rows under the title and follow each other without a gap: button 5
	// is at 52.
	const auto row = [](int button) { return 22 + 6 * button; };
	Tap('m');
	Tap('d', xTest::MenuLineOf("keys"));
	Tap('f');
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_KEYS);
	EXPECT_EQ(TextMismatch(14, 14, "keys: open a game first"), -1) << "the last file is \"/\"";
	EXPECT_EQ(static_cast<xUi::eDialog*>(handler.MainDialog()->Shown())->ChildCount(), 0);
	Tap('m');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU) << "escape goes back to the menu";

	// The file is not made: only its name without folder and extension, "jet", is needed to find
	// the map.
	OpLastFile((root->Dir() + "/jet.tap").c_str());
	Option("joystick")->Value("cursor");
	Tap('f'); // the menu opens on the line it was left on: "keys"
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_KEYS);
	EXPECT_EQ(TextMismatch(14, 14, "keys of jet"), -1);
	// Brackets mark a default, that is, what the button does without a map. With the cursor
	// joystick the arrows give CAPS SHIFT with 5 to 8, and fire gives 0.
	const char* now[][2] = {{"up", "(caps shift+7)"}, {"down", "(caps shift+6)"}, {"left", "(caps shift+5)"},
		{"right", "(caps shift+8)"}, {"lctrl", "(0)"}, {"lalt", "(enter)"}, {"lshift", "(space)"}, {"space", "(1)"}};
	for(int b = 0; b < xPlatform::BUTTONS; ++b)
		EXPECT_EQ(TextMismatch(14, row(b), line(now[b][0], now[b][1])), -1) << now[b][0];
	EXPECT_EQ(Background(14, row(0), 170, row(1)), xUi::COLOR_FOCUS.Word()) << "the first line has the focus";
	const int last = xPlatform::BUTTONS - 1;
	Tap('u');
	EXPECT_EQ(Background(14, row(last), 170, row(last + 1)), xUi::COLOR_FOCUS.Word()) << "up wraps to the last line";
	Tap('d');
	EXPECT_EQ(Background(14, row(0), 170, row(1)), xUi::COLOR_FOCUS.Word()) << "and down back to the first";

	Tap('d', xPlatform::BUTTON_LALT);
	Tap('r', 2);
	EXPECT_EQ(TextMismatch(14, row(xPlatform::BUTTON_LALT), line("lalt", "2")), -1);
	// After the game's name comes one character for each button, in the order of the lines, with a
	// dash for a default. LALT is button 5, so five dashes stand before its 2.
	EXPECT_STREQ(OpKeyMaps(), "jet:-----2--") << "kept at once";
	Tap('l', 3); // 1, the default, and round to the last target
	EXPECT_EQ(TextMismatch(14, row(xPlatform::BUTTON_LALT), line("lalt", "kempston fire")), -1);
	EXPECT_STREQ(OpKeyMaps(), "jet:-----f--");
	Tap('f'); // pressing the line steps forwards: round to the default
	EXPECT_EQ(TextMismatch(14, row(xPlatform::BUTTON_LALT), line("lalt", "(enter)")), -1);
	EXPECT_STREQ(OpKeyMaps(), "") << "a map of defaults only is no map";
	Tap('m');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU);
}

// The menu's "help" line shows the buttons in the menu's place; 'm' goes back.
TEST_F(Dialogs, HelpLineShowsTheButtons)
{
	Tap('m');
	Tap('d', xTest::MenuLineOf("help"));
	Tap('f');
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_HELP);
	const char* const* lines = xUi::eHelpDialog::Lines();
	int n = 0;
	// The table ends with a null pointer; each line is checked 7 rows below the one before.
	for(; lines[n]; ++n)
		EXPECT_EQ(TextMismatch(14, 14 + 7 * n, lines[n]), -1) << lines[n];
	// An empty table would pass the loop without a single check.
	EXPECT_GT(n, 10);
	const xUi::eRect r = handler.MainDialog()->Shown()->rect;
	EXPECT_LE(r.right, xUi::WIDTH);
	EXPECT_LE(r.bottom, 220) << "clear of the status line";
	EXPECT_EQ(Pixel(9, 9), xUi::COLOR_PANEL.Word());
	Tap('m');
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_MENU);
}

// The menu's "recent files" line lists the files opened last, newest first; choosing one
// opens it and closes the list.
TEST_F(Dialogs, RecentFilesLineListsTheLastFilesAndOpensTheOneChosen)
{
	Option("recent")->Value("");
	Tap('m');
	Tap('d', xTest::MenuLineOf("recent files"));
	Tap('f');
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_RECENT_FILES);
	EXPECT_EQ(TextMismatch(14, 14, "no recent files"), -1);
	Tap('f');
	// -1 means that nothing is shown: unlike the key map, this list does not go back to the menu.
	EXPECT_EQ(ShownId(), -1) << "its line only closes the list";

	ZORVEXA_REQUIRE_TESTDATA(tape, "media/tiny-game.tap");
	std::string bytes;
	ASSERT_TRUE(xTest::ReadFile(tape, &bytes));
	const std::string first = root->Dir() + "/first.tap", second = root->Dir() + "/second.tap";
	ASSERT_TRUE(xTest::WriteTextFile(first, bytes));
	ASSERT_TRUE(xTest::WriteTextFile(second, bytes));
	// No data is passed, so the handler has to read the file from the path.
	ASSERT_TRUE(handler.OpenFile(first.c_str(), nullptr, 0));
	ASSERT_TRUE(handler.OpenFile(second.c_str(), nullptr, 0));
	Tap('m');
	// The menu opens on the line it was left on, "recent files", so no steps down are needed.
	Tap('f');
	ASSERT_EQ(ShownId(), xUi::eMainDialog::ID_RECENT_FILES);
	EXPECT_EQ(TextMismatch(14, 14, "second.tap"), -1);
	EXPECT_EQ(TextMismatch(14, 20, "first.tap"), -1);
	// The files were opened in the order first, second, so one step down selects the older one.
	Tap('d');
	Tap('f');
	EXPECT_EQ(ShownId(), -1);
	EXPECT_EQ(std::string(OpLastFile()), first);
	EXPECT_EQ(xPlatform::OpRecentFiles().front(), first) << "opened again: the newest";
}

// The first start shows the help screen once; the options then say it was shown.
TEST_F(Dialogs, HelpIsShownOnTheFirstStartOnly)
{
	Option("help shown")->Value("off");
	xUi::ShowHelpOnFirstStart();
	// The loop step comes before the check so that the interface can put the requested dialog up.
	handler.OnLoop();
	EXPECT_EQ(ShownId(), xUi::eMainDialog::ID_HELP);
	EXPECT_EQ(ValueOf("help shown"), "on");
	// The first tap replaces the help with the menu, the second closes the menu.
	Tap('m');
	Tap('m');
	ASSERT_EQ(ShownId(), -1);
	xUi::ShowHelpOnFirstStart();
	handler.OnLoop();
	EXPECT_EQ(ShownId(), -1) << "shown before";
}

// The keyboard opens away from the line being edited: the row of the flashing cursor.
TEST_F(Dialogs, KeyboardKeepsAwayFromTheTextCursor)
{
	eMemory* memory = handler.Machine()->Memory();
	// Clears the flash bit in all 768 attribute cells and sets it in one cell of the given row, or
	// in none for -1. Then the keyboard is opened, its place noted and the keyboard closed again,
	// so that the next call has to choose afresh. The machine is paused, so nothing else rewrites
	// the cells.
	const auto open_with_cursor_on = [&](int row) {
		for(int i = 0; i < 24 * 32; ++i)
			memory->WriteByte(word(0x5800 + i), 0x38);
		// Bit 7 of an attribute is flash. For row 12 the cell is at 0x5800 + 384 + 3 = 0x5983.
		if(row >= 0)
			memory->WriteByte(word(0x5800 + row * 32 + 3), 0x80 | 0x38);
		Tap('k');
		// Copied, not referenced, because the dialog is closed before the rectangle is returned.
		const xUi::eRect r = handler.MainDialog()->Shown()->rect;
		Tap('k');
		return r;
	};
	const xUi::eRect top{143, 8, 312, 78}, bottom{143, 142, 312, 212};
	EXPECT_EQ(open_with_cursor_on(-1), top) << "no cursor";
	EXPECT_EQ(open_with_cursor_on(23), top) << "48K BASIC's edit line";
	// Rows 11 and 12 are the two sides of the middle of the 24 rows: a cursor in the upper half
	// sends the keyboard down, one in the lower half leaves it at the top.
	EXPECT_EQ(open_with_cursor_on(12), top);
	EXPECT_EQ(open_with_cursor_on(11), bottom);
	EXPECT_EQ(open_with_cursor_on(0), bottom) << "TR-DOS's line at the top";
	EXPECT_LE(bottom.bottom, 220) << "clear of the status line";
}
