// One mistake in the options file costs only itself: every value that can be read is
// kept, the ones that cannot are named on the status line and standard error, and the
// file is kept beside as zorvexa.xml.bad (once) before the store at exit rewrites it.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "options/OptionsFile.h"
#include "tests/robust/RobustKit.h"

using namespace xTest;

namespace
{
// All three differ from the values the cases expect when an option is not read (50%, kempston, 1),
// so a kept value cannot be mistaken for an untouched one.
const std::string GOOD = "<volume>80%</volume><joystick>cursor</joystick><state_slot>3</state_slot>";

std::string Document(const std::string& options)
{
	// The two closing tags are 10 characters each, so the cases that drop the last 20 leave every
	// option whole and only the outer elements unclosed.
	return "<?xml version=\"1.0\" ?><Zorvexa><Options>" + options + "</Options></Zorvexa>";
}

class OptionsMistake : public eSystemFixture
{
};
} // namespace

TEST_F(OptionsMistake, TheReadableValuesStayTheOthersAreNamedAndTheFileIsKept)
{
	const struct
	{
		const char* name;
		std::string file;
		std::vector<std::string> said;
		// Expected values after the load. A bad repeat leaves the earlier good value: cursor, then
		// banana, gives cursor. A cut after "cur" gives kempston, and slot 1 because the slot came
		// later in the file.
		const char* volume, *joystick, *slot;
	} cases[] = {
		{"joystick banana", Document(GOOD + "<joystick>banana</joystick>"), {"joystick \"banana\""}, "80%", "cursor", "3"},
		{"volume abc", Document("<volume>abc</volume><joystick>cursor</joystick>"), {"volume \"abc\""}, "50%", "cursor", "1"},
		{"state slot 99", Document(GOOD + "<state_slot>99</state_slot>"), {"state slot \"99\""}, "80%", "cursor", "3"},
		{"an unclosed element", Document(GOOD).substr(0, Document(GOOD).size() - 20), {"damaged", "not well-formed"}, "80%",
			"cursor", "3"},
		{"cut inside a value", Document(GOOD).substr(0, Document(GOOD).find("cursor") + 3), {"damaged"}, "80%", "kempston", "1"},
		{"bad UTF-8 in a value", Document(GOOD + "<sound>\xff\xfe</sound>"), {"sound \"\xff\xfe\""}, "80%", "cursor", "3"},
		{"entities in a damaged file", "<Zorvexa><Options><last_file>/a&amp;b.tap</last_file><volume>80%</volume><jo",
			{"damaged"}, "80%", "kempston", "1"},
	};
	for(const auto& c : cases)
	{
		// Restores the options at the end of each round; otherwise the 80% of one case would still
		// be there when the next expects 50%.
		eOptionsGuard each;
		WriteFile("zorvexa.xml", c.file);
		// An existing copy is not replaced, so one left by the previous case would fail the
		// comparison with c.file.
		unlink("zorvexa.xml.bad");
		const unsigned serial = LastReport().serial;
		const std::string err = StderrOf([] { xOptions::Load(); });
		std::vector<std::string> said = c.said;
		said.push_back("zorvexa.xml.bad");
		EXPECT_TRUE(ReportedOnce(err, serial, said)) << c.name;
		EXPECT_EQ(ValueOf("volume"), c.volume) << c.name;
		EXPECT_EQ(ValueOf("joystick"), c.joystick) << c.name;
		EXPECT_EQ(ValueOf("state slot"), c.slot) << c.name;
		std::string copy;
		ASSERT_TRUE(ReadFile("zorvexa.xml.bad", &copy)) << c.name;
		EXPECT_EQ(copy, c.file) << c.name;
	}
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), "/") << "nothing but the cases' own values changed";
	// The guard has undone the last case's last_file, so the same text is loaded again without
	// one: the &amp; must be decoded even though the document breaks off at "<jo".
	WriteFile("zorvexa.xml", "<Zorvexa><Options><last_file>/a&amp;b.tap</last_file><volume>80%</volume><jo");
	xOptions::Load();
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), "/a&b.tap");
}

TEST_F(OptionsMistake, TheCopyIsMadeOnceAndTheStoreKeepsWhatWasRead)
{
	const std::string first = Document(GOOD + "<joystick>banana</joystick>");
	WriteFile("zorvexa.xml", first);
	StderrOf([] { xOptions::Load(); });
	// This file has a mistake of its own, so the load has a reason to make a copy and must still
	// leave the first one in place.
	const std::string second = Document("<volume>abc</volume>");
	WriteFile("zorvexa.xml", second);
	const std::string err = StderrOf([] { xOptions::Load(); });
	EXPECT_NE(err.find("kept from before"), std::string::npos) << err;
	std::string copy;
	ASSERT_TRUE(ReadFile("zorvexa.xml.bad", &copy));
	EXPECT_EQ(copy, first) << "a later bad read never replaces the copy";

	// The store at exit writes what was read: the good values of the first file.
	WriteFile("zorvexa.xml", Document(GOOD).substr(0, Document(GOOD).size() - 20));
	// Without this the copy of the first file would stay, and the last check on the damaged text
	// would fail.
	unlink("zorvexa.xml.bad");
	StderrOf([] { xOptions::Load(); });
	ASSERT_TRUE(xOptions::Store());
	std::string stored;
	ASSERT_TRUE(ReadFile("zorvexa.xml", &stored));
	EXPECT_NE(stored.find("<volume>80%</volume>"), std::string::npos) << stored;
	EXPECT_NE(stored.find("<joystick>cursor</joystick>"), std::string::npos) << stored;
	// The store has just rewritten zorvexa.xml, so the copy is now the one place that holds the
	// damaged text.
	ASSERT_TRUE(ReadFile("zorvexa.xml.bad", &copy));
	EXPECT_EQ(copy, Document(GOOD).substr(0, Document(GOOD).size() - 20)) << "the damaged file survives the store";

	// A good file says nothing and copies nothing.
	unlink("zorvexa.xml.bad");
	WriteFile("zorvexa.xml", Document(GOOD));
	EXPECT_EQ(StderrOf([] { xOptions::Load(); }), "");
	EXPECT_NE(access("zorvexa.xml.bad", F_OK), 0);
}
