// The option list, lookup, stepping and the typed values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/OptionB.h"
#include "platform/Handler.h"
#include "tests/options/OptionsGuard.h"

using xOptions::eOptionB;

// Checks the shared option list through the calls the rest of the program uses: sorting and
// walking it, finding an option by name, stepping a value with Change, and setting one from text
// with Value. The options are static objects, so what one test sets the next would see; the tests
// that change values hold an eOptionsGuard, which puts the old texts back when it goes. The tests
// without a guard only sort or read. The last test expects untouched defaults and so depends on
// those guards.
TEST(OptionList, SortedIntoTheMenuAndFileOrder)
{
	eOptionB::SortByOrder();
	std::vector<std::string> names;
	// Starts below the lowest order, 0, so the first option passes. The check is "not less" rather
	// than "greater" because options may share an order.
	int last_order = -1;
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
	{
		EXPECT_GE(o->Order(), last_order) << o->Name();
		last_order = o->Order();
		names.push_back(o->Name());
	}
	// Fatal on a mismatch, because the lines below index names[0] and names[1] and start a range
	// at begin() + 2. The 37 are the two of order 0 plus the 35 listed in rest.
	ASSERT_EQ(names.size(), 37u);
	// The two options of order 0 may come in either order; after them the order is fixed.
	const std::vector<std::string> rest = {"save state", "load state", "state slot", "rewind", "key maps", "tapes in 48k", "recent files", "fast-forward", "recent", "joystick",
		"keys", "state format", "state files", "sound", "sound chip", "ay stereo", "volume", "tape", "tape blocks", "eject tape", "fast tape", "auto play image",
		"tape start", "resume", "drive", "eject disk", "disk write", "new disk", "hobeta", "mode 48k", "pause", "menu pauses", "reset", "help", "quit"};
	EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()), rest);
	EXPECT_TRUE((names[0] == "last file" && names[1] == "open file") || (names[0] == "open file" && names[1] == "last file"));
	eOptionB::SortByOrder(); // a second sort changes nothing
	// The two options that tie at order 0 must not swap places when sorted again.
	EXPECT_EQ(std::string(eOptionB::First()->Name()), names[0]);
}

TEST(OptionList, FindMatchesWholeNamesExactly)
{
	// "sound" is also the start of "sound chip", so a lookup by prefix could return the wrong
	// option. The underscore form is how the options file spells the name, and Find does not
	// accept it.
	const std::pair<const char*, bool> cases[] = {{"sound", true}, {"sound chip", true}, {"mode 48k", true},
		{"Sound", false}, {"sound ", false}, {"sound_chip", false}, {"", false}, {"soun", false}};
	for(const auto& [name, found] : cases)
	{
		const eOptionB* o = eOptionB::Find(name);
		EXPECT_EQ(o != nullptr, found) << "'" << name << "'";
		if(o)
		{
			EXPECT_STREQ(o->Name(), name);
		}
	}
}

TEST(OptionStepping, ListsWrapRoundBothWays)
{
	eOptionsGuard guard;
	struct
	{
		const char* name;
		const char* first;
		const char* last;
	} cases[] = {
		{"joystick", "kempston", "auto"},
		{"sound", "beeper", "mix"},
		{"sound chip", "ay", "ym"},
		{"ay stereo", "abc", "mono"},
		{"volume", "mute", "100%"},
		{"drive", "A", "D"},
	};
	for(const auto& c : cases)
	{
		eOptionB* o = Option(c.name);
		ASSERT_NE(o, nullptr) << c.name;
		// Sets a known start, since a default may sit elsewhere in its list: joystick starts out
		// as "auto", its last value. For volume the steps then run "mute", back to "100%", forward
		// to "mute", forward to something else.
		o->Value(c.first);
		o->Change(false);
		EXPECT_EQ(ValueOf(c.name), c.last) << c.name << " backwards from the first";
		o->Change(true);
		EXPECT_EQ(ValueOf(c.name), c.first) << c.name << " forwards from the last";
		o->Change(true);
		EXPECT_NE(ValueOf(c.name), c.first) << c.name << " forwards from the first";
	}
}

TEST(OptionStepping, SwitchesToggleWhateverTheDirection)
{
	eOptionsGuard guard;
	for(const char* name : {"fast tape", "auto play image"})
	{
		eOptionB* o = Option(name);
		// The expected texts below count from "on", so another start ends the test. The steps give
		// off, on, off, and the guard turns the option on again.
		ASSERT_EQ(ValueOf(name), "on") << name;
		o->Change(false);
		EXPECT_EQ(ValueOf(name), "off") << name;
		o->Change(false);
		EXPECT_EQ(ValueOf(name), "on") << name;
		o->Change(true);
		EXPECT_EQ(ValueOf(name), "off") << name;
	}
}

TEST(OptionValues, TextsOutsideTheListLeaveTheValue)
{
	eOptionsGuard guard;
	struct
	{
		const char* name;
		const char* start;
		const char* text;
		const char* expected;
	} cases[] = {
		{"sound chip", "ay", "YM", "ay"}, // values are matched case by case
		{"sound chip", "ay", "ym", "ym"},
		{"sound chip", "ym", "", "ym"},
		{"joystick", "qaop", "kempston ", "qaop"},
		{"joystick", "qaop", "sinclair2", "sinclair2"},
		{"volume", "50%", "100", "50%"},
		{"fast tape", "on", "ON", "on"},
		{"fast tape", "on", "off", "off"},
		{"fast tape", "off", "1", "off"},
		{"last file", "/", "", ""},
		{"last file", "/", "/games/jet.tap", "/games/jet.tap"},
	};
	for(const auto& c : cases)
	{
		// Each row sets its own start, so no row depends on the one before. The start must itself
		// be a listed value, or it would be ignored like the texts under test. "100" without its
		// percent sign leaves volume at "50%", while "last file" takes any text, even an empty
		// one.
		Option(c.name)->Value(c.start);
		Option(c.name)->Value(c.text);
		EXPECT_EQ(ValueOf(c.name), c.expected) << c.name << " '" << c.text << "'";
	}
}

TEST(OptionValues, TextOptionGrowsAndShrinksItsText)
{
	eOptionsGuard guard;
	eOptionB* o = Option("last file");
	// 3005 characters: the text grows from 2 to 3005, shrinks to 6 and grows again, so a length
	// left over from an earlier value would show.
	const std::string long_name = "/" + std::string(3000, 'x') + ".tap";
	o->Value("/a");
	o->Value(long_name.c_str());
	EXPECT_EQ(ValueOf("last file"), long_name);
	o->Value("/b.tap");
	EXPECT_EQ(ValueOf("last file"), "/b.tap");
	o->Value(long_name.c_str());
	EXPECT_EQ(ValueOf("last file"), long_name);
	// Null clears the text but leaves a value: ValueOf would give "(none)" if Value() returned
	// null.
	o->Value(nullptr);
	EXPECT_EQ(ValueOf("last file"), "");
}

TEST(OptionValues, DefaultsAndWhatIsShownAndKept)
{
	struct
	{
		const char* name;
		const char* value; // null: no value
		bool menu, stored;
	} cases[] = {
		{"open file", ">", true, false},
		{"save state", nullptr, true, false},
		{"load state", nullptr, true, false},
		{"state slot", "1", true, true},
		{"rewind", "", true, false},
		{"key maps", "", false, true},
		{"tapes in 48k", "", false, true},
		{"joystick", "auto", true, true},
		{"keys", ">", true, false},
		{"sound", "mix", true, true},
		{"sound chip", "ay", true, true},
		{"ay stereo", "abc", true, true},
		{"volume", "50%", true, true},
		{"tape", "none", true, false},
		{"tape blocks", ">", true, false},
		{"fast tape", "on", true, true},
		{"auto play image", "on", true, true},
		{"tape start", "auto", true, true},
		{"resume", "off", true, true},
		{"drive", "A", true, false},
		{"disk write", "on", true, true},
		{"mode 48k", "off", true, true},
		{"pause", "off", true, false},
		{"reset", nullptr, true, false},
		{"quit", nullptr, true, false},
	};
	for(const auto& c : cases)
	{
		const eOptionB* o = Option(c.name);
		ASSERT_NE(o, nullptr) << c.name;
		// Null and "" differ here: "save state" has no value at all, while "rewind" has an empty
		// one.
		if(c.value)
		{
			EXPECT_STREQ(o->Value(), c.value) << c.name;
		}
		else
		{
			EXPECT_EQ(o->Value(), nullptr) << c.name;
		}
		EXPECT_EQ(o->shown_in_menu, c.menu) << c.name;
		EXPECT_EQ(o->stored, c.stored) << c.name;
	}
	EXPECT_FALSE(Option("last file")->shown_in_menu);
	EXPECT_TRUE(Option("last file")->stored);
	// The typed readers must agree with the default texts above: drive "A" reads as 0 and volume
	// "50%" as 5.
	EXPECT_EQ(xPlatform::OpJoyKeyFlags(), dword(xPlatform::KEY_FLAG_JOY_AUTO));
	EXPECT_EQ(xPlatform::OpSound(), xPlatform::SOUND_MIX);
	EXPECT_EQ(xPlatform::OpDrive(), 0);
	EXPECT_EQ(xPlatform::OpVolume(), 5);
}
