// The per-game button maps: the game a file belongs to, the maps' text in the options file,
// what the keys dialog says a button does, and the handler routing the buttons by the map
// of the game opened.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/ButtonMap.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tests/tape/ImageBuilder.h"

using namespace xPlatform;

namespace
{
int TargetOf(char code)
{
	for(int i = 0; i < TARGETS; ++i)
	{
		if(Target(i).code == code)
			return i;
	}
	return -1;
}

eButtonMap MapOf(const std::string& codes)
{
	eButtonMap map;
	for(int b = 0; b < BUTTONS; ++b)
		map.target[b] = byte(TargetOf(codes[size_t(b)]));
	return map;
}

std::string CodesOf(const eButtonMap& map)
{
	std::string codes;
	for(const byte t : map.target)
		codes += Target(t).code;
	return codes;
}
} // namespace

TEST(ButtonMap, GameIsTheNameWithoutFolderAndExtension)
{
	const std::pair<const char*, const char*> cases[] = {
		{"/games/munchkin.tap", "munchkin"},
		{"munchkin.tap", "munchkin"},
		{"C:\\games\\jet.z80", "jet"},
		{"/games/jet set.tar.gz", "jet set.tar"},
		{"/games/noext", "noext"},
		{"/games.d/jet", "jet"},
		{"/games/", ""},
		{"/", ""},
		{"", ""},
	};
	for(const auto& [path, game] : cases)
		EXPECT_EQ(GameName(path), game) << path;
}

TEST(ButtonMap, EveryTargetHasItsOwnCodeAndTheFortyKeysAreThere)
{
	int keys = 0, kempston = 0;
	for(int i = 0; i < TARGETS; ++i)
	{
		EXPECT_EQ(TargetOf(Target(i).code), i) << "code " << Target(i).code << " is taken twice";
		EXPECT_EQ(std::string(",:% ").find(Target(i).code), std::string::npos) << "a separator as a code";
		keys += i != TARGET_DEFAULT && !Target(i).kempston;
		kempston += Target(i).kempston;
	}
	EXPECT_EQ(keys, 40);
	EXPECT_EQ(kempston, 5);
}

TEST(ButtonMap, MapsTextKeepsEveryGameAndWhatItCannotRead)
{
	const std::string odd = "Jet Set, Willy: 2%";
	std::string maps = WithMap("", "munchkin", MapOf("-----2--"));
	EXPECT_EQ(maps, "munchkin:-----2--");
	maps = WithMap(maps.c_str(), odd, MapOf("QAOP_=^$"));
	EXPECT_EQ(maps, "munchkin:-----2--,Jet%20Set%2C%20Willy%3A%202%25:QAOP_=^$");
	maps += ",garbage,jet:12"; // left by hand or by a later version: kept, never used
	eButtonMap found;
	ASSERT_TRUE(FindMap(maps.c_str(), odd, &found));
	EXPECT_EQ(CodesOf(found), "QAOP_=^$");
	ASSERT_TRUE(FindMap(maps.c_str(), "munchkin", &found));
	EXPECT_EQ(CodesOf(found), "-----2--");
	for(const char* none : {"munch", "munchkin2", "jet", "garbage", ""})
		EXPECT_FALSE(FindMap(maps.c_str(), none, &found)) << none;
	EXPECT_FALSE(FindMap("jet:-----#--", "jet", &found)) << "an unknown code";

	maps = WithMap(maps.c_str(), "munchkin", MapOf("udlrf---"));
	EXPECT_EQ(maps, "munchkin:udlrf---,Jet%20Set%2C%20Willy%3A%202%25:QAOP_=^$,garbage,jet:12");
	maps = WithMap(maps.c_str(), odd, eButtonMap());
	EXPECT_EQ(maps, "munchkin:udlrf---,garbage,jet:12") << "an empty map leaves no entry";
	EXPECT_EQ(WithMap("", "", MapOf("2-------")), "") << "no game, no map";
}

TEST(ButtonMap, DescribeSaysWhatTheButtonDoesNow)
{
	struct
	{
		int button;
		char code;
		dword joystick;
		const char* said;
	} cases[] = {
		{BUTTON_UP, '-', KEY_FLAG_KEMPSTON, "(kempston up)"},
		{BUTTON_LCTRL, '-', KEY_FLAG_KEMPSTON, "(kempston fire)"},
		{BUTTON_UP, '-', KEY_FLAG_CURSOR, "(caps shift+7)"},
		{BUTTON_LCTRL, '-', KEY_FLAG_CURSOR, "(0)"},
		{BUTTON_LEFT, '-', KEY_FLAG_QAOP, "(o)"},
		{BUTTON_LCTRL, '-', KEY_FLAG_QAOP, "(space)"},
		{BUTTON_DOWN, '-', KEY_FLAG_SINCLAIR2, "(8)"},
		{BUTTON_LALT, '-', KEY_FLAG_KEMPSTON, "(enter)"},
		{BUTTON_LSHIFT, '-', KEY_FLAG_CURSOR, "(space)"},
		{BUTTON_SPACE, '-', KEY_FLAG_KEMPSTON, "(1)"},
		{BUTTON_LALT, '2', KEY_FLAG_KEMPSTON, "2"},
		{BUTTON_UP, '^', KEY_FLAG_KEMPSTON, "caps shift"},
		{BUTTON_SPACE, 'r', KEY_FLAG_QAOP, "kempston right"},
	};
	for(const auto& c : cases)
		EXPECT_EQ(DescribeTarget(c.button, TargetOf(c.code), c.joystick), c.said) << ButtonName(c.button) << " " << c.code;
}

namespace
{
class ButtonRouting : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		guard = std::make_unique<eOptionsGuard>();
		handler.PersistOptions(false);
		handler.OnInit();
		OpAutoPlayImage(false);
	}
	void TearDown() override
	{
		handler.OnDone();
		guard.reset();
		root.reset();
	}
	void Open(const char* name)
	{
		const xTest::eBytes tap = xTest::TapEntry(xTest::RomBlock(0xFF, xTest::eBytes(30, 7)));
		ASSERT_TRUE(handler.OpenFile((root->Dir() + "/" + name).c_str(), tap.data(), tap.size()));
	}
	// A button as the main loop delivers it: the joystick mode's flag, the modifiers.
	void Button(char key, bool down, dword extra = 0)
	{
		handler.OnKey(key, OpJoyKeyFlags() | (down ? dword(KEY_FLAG_DOWN) : 0) | extra);
	}
	// The key bits of a half-row (bit 6, the tape's EAR input, is not the keyboard's).
	byte In(word port) { return handler.Machine()->Devices().In(port, 0) & 0xBF; }
	byte Joystick() { return handler.Machine()->Devices().In(0x001F, 0); }

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	eVazezeHandler handler;
};

constexpr word ROW_12345 = 0xF7FE, ROW_ENTER = 0xBFFE, ROW_CAPS = 0xFEFE, ROW_QWERT = 0xFBFE;
constexpr byte KEY_1 = 0x01, KEY_2 = 0x02, KEY_ENTER = 0x01, KEY_CAPS = 0x01, KEY_Q = 0x01;
} // namespace

TEST_F(ButtonRouting, TheOpenedGamesMapSendsItsButtonsElsewhere)
{
	OpKeyMaps("jet:----^2--");
	// Nothing opened in this run yet: the fixed buttons, though the last file is the game.
	OpLastFile((root->Dir() + "/jet.tap").c_str());
	Button('e', true);
	EXPECT_EQ(In(ROW_ENTER), 0xBF & ~KEY_ENTER);
	Button('e', false);
	ASSERT_NO_FATAL_FAILURE(Open("jet.tap"));
	Button('e', true);
	EXPECT_EQ(In(ROW_12345), 0xBF & ~KEY_2) << "LALT is 2 in jet";
	EXPECT_EQ(In(ROW_ENTER), 0xBF);
	Button('e', false);
	EXPECT_EQ(In(ROW_12345), 0xBF);
	// A button the map leaves on its default does what it always did.
	Button('1', true);
	EXPECT_EQ(In(ROW_12345), 0xBF & ~KEY_1);
	Button('1', false);
	Button('u', true);
	EXPECT_EQ(Joystick(), 0x08);
	Button('u', false);
	// CAPS SHIFT held through the map stays down for the other buttons' events.
	Button('f', true);
	Button('e', true);
	Button('r', true);
	EXPECT_EQ(In(ROW_CAPS), 0xBF & ~KEY_CAPS);
	EXPECT_EQ(In(ROW_12345), 0xBF & ~KEY_2);
	Button('r', false);
	Button('e', false);
	EXPECT_EQ(In(ROW_CAPS), 0xBF & ~KEY_CAPS);
	Button('f', false);
	EXPECT_EQ(In(ROW_CAPS), 0xBF);
	EXPECT_EQ(In(0x00FE), 0xBF) << "every key is up again";
	// The on-screen keyboard types what it shows, whatever the map says.
	handler.OnKey('e', KEY_FLAG_DOWN | KEY_FLAG_BYPASS_UI);
	EXPECT_EQ(In(ROW_ENTER), 0xBF & ~KEY_ENTER);
	EXPECT_EQ(In(ROW_12345), 0xBF);
	handler.OnKey('e', KEY_FLAG_BYPASS_UI);
}

TEST_F(ButtonRouting, AReleaseGoesWhereItsPressWentAndOtherGamesKeepTheirButtons)
{
	OpKeyMaps("jet:f-------,other:Q-------");
	Option("joystick")->Value("qaop");
	ASSERT_NO_FATAL_FAILURE(Open("jet.tap"));
	Button('u', true);
	EXPECT_EQ(Joystick(), 0x10) << "up is Kempston fire in jet, whatever the joystick option";
	EXPECT_EQ(In(ROW_QWERT), 0xBF) << "and not QAOP's Q";
	OpKeyMaps(""); // the map changes while the button is held
	Button('u', false);
	EXPECT_EQ(Joystick(), 0x00) << "the release undoes the press";
	ASSERT_NO_FATAL_FAILURE(Open("tiny-game.tap"));
	OpKeyMaps("jet:f-------");
	Button('u', true);
	EXPECT_EQ(In(ROW_QWERT), 0xBF & ~KEY_Q) << "a game without a map: the joystick option";
	EXPECT_EQ(Joystick(), 0x00);
	Button('u', false);
	EXPECT_EQ(In(ROW_QWERT), 0xBF);
}
