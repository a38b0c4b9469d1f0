// The options file: reading in any order and with faults, writing, the round trip, and a
// failed save that keeps the old file. Every test runs in a private working directory.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "machine/Rom.h"
#include "machine/Vazeze.h"
#include "options/OptionsFile.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "ui/FileSelect.h"

namespace
{
class OptionsFile : public testing::Test
{
protected:
	void SetUp() override
	{
		root = std::make_unique<xTest::eRomRoot>(xTest::eRomSet::Shared);
		guard = std::make_unique<eOptionsGuard>();
		handler.OnInit(); // no options file yet: the defaults stay
	}
	void TearDown() override
	{
		handler.OnDone();
		guard.reset();
		root.reset();
	}
	static void Write(const std::string& text)
	{
		FILE* f = std::fopen("zorvexa.xml", "wb");
		ASSERT_NE(f, nullptr);
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}
	static std::string Document(const std::string& options, const char* root_name = "Zorvexa")
	{
		return std::string("<?xml version=\"1.0\" ?><") + root_name + "><Options>" + options + "</Options></" + root_name + ">";
	}
	// The names and texts of the elements under Options, in file order.
	static std::vector<std::pair<std::string, std::string>> Stored()
	{
		std::vector<std::pair<std::string, std::string>> elements;
		TiXmlDocument doc;
		if(!doc.LoadFile("zorvexa.xml"))
			return elements;
		const TiXmlElement* root = doc.FirstChildElement("Zorvexa");
		const TiXmlElement* options = root ? root->FirstChildElement("Options") : nullptr;
		for(const TiXmlElement* e = options ? options->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
			elements.emplace_back(e->Value(), e->GetText() ? e->GetText() : "");
		return elements;
	}
	bool Machine48k() { return handler.Machine()->Device<eRom>(DEVICE_ROM)->Mode48k(); }

	std::unique_ptr<xTest::eRomRoot> root;
	std::unique_ptr<eOptionsGuard> guard;
	xPlatform::eVazezeHandler handler;
};
} // namespace

TEST_F(OptionsFile, DefaultsRoundTripInTheSortedOrder)
{
	xPlatform::OpLastFile("/");
	ASSERT_TRUE(xOptions::Store());
	const std::vector<std::pair<std::string, std::string>> expected = {{"last_file", "/"}, {"state_slot", "1"},
		{"key_maps", ""}, {"joystick", "kempston"}, {"sound", "mix"}, {"sound_chip", "ay"}, {"ay_stereo", "abc"},
		{"volume", "50%"}, {"fast_tape", "on"}, {"auto_play_image", "on"}, {"resume", "off"}, {"mode_48k", "off"}};
	EXPECT_EQ(Stored(), expected);
	std::string text;
	ASSERT_TRUE(xTest::ReadFile("zorvexa.xml", &text));
	// TinyXML leaves an empty standalone value out of the declaration.
	EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", 0), 0u) << text;

	// Change everything stored, read the file back: the stored defaults return.
	for(const char* name :
		{"state slot", "joystick", "sound", "sound chip", "ay stereo", "volume", "fast tape", "auto play image", "resume"})
		Option(name)->Change(true);
	xPlatform::OpLastFile("/elsewhere/x.tap");
	xPlatform::OpKeyMaps("x:-----2--");
	xOptions::Load();
	for(const auto& [element, value] : expected)
	{
		std::string name = element;
		for(char& c : name)
			c = c == '_' ? ' ' : c;
		EXPECT_EQ(ValueOf(name.c_str()), value) << name;
	}
}

TEST_F(OptionsFile, ElementsInAnyOrderAreWrittenBackSorted)
{
	Write(Document("<mode_48k>off</mode_48k><volume>80%</volume><joystick>qaop</joystick>"
				   "<last_file>/games/jet.tap</last_file><ay_stereo>mono</ay_stereo><sound>tape</sound>"));
	xOptions::Load();
	EXPECT_EQ(ValueOf("volume"), "80%");
	EXPECT_EQ(ValueOf("joystick"), "qaop");
	EXPECT_EQ(ValueOf("ay stereo"), "mono");
	EXPECT_EQ(ValueOf("sound"), "tape");
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), "/games/jet.tap");
	ASSERT_TRUE(xOptions::Store());
	const auto stored = Stored();
	ASSERT_EQ(stored.size(), 12u);
	EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"last_file", "/games/jet.tap"}));
	EXPECT_EQ(stored[3], (std::pair<std::string, std::string>{"joystick", "qaop"}));
	EXPECT_EQ(stored[7], (std::pair<std::string, std::string>{"volume", "80%"}));
	EXPECT_EQ(stored[11], (std::pair<std::string, std::string>{"mode_48k", "off"}));
}

TEST_F(OptionsFile, ReadingCases)
{
	struct
	{
		const char* name;
		std::string file;
		const char* option;
		const char* expected;
	} cases[] = {
		{"capitals are no value", Document("<sound_chip>YM</sound_chip>"), "sound chip", "ay"},
		{"another root name", Document("<sound_chip>ym</sound_chip>", "Settings"), "sound chip", "ym"},
		{"unknown elements are skipped", Document("<colour>red</colour><volume>20%</volume>"), "volume", "20%"},
		{"an empty element keeps a list value", Document("<joystick/><volume>70%</volume>"), "joystick", "kempston"},
		{"an empty last file is empty", Document("<last_file></last_file>"), "last file", ""},
		{"key maps are kept as they stand", Document("<key_maps>Jet%20Set:-----2--,odd</key_maps>"), "key maps",
			"Jet%20Set:-----2--,odd"},
		{"the pause is read but not stored", Document("<pause>on</pause>"), "pause", "on"},
		{"a name longer than any option", Document("<" + std::string(300, 'v') + ">x</" + std::string(300, 'v') +
												   "><volume>30%</volume>"),
			"volume", "30%"},
		{"spaces in names are not underscores", Document("<sound chip>ym</sound chip>"), "sound chip", "ay"},
		{"not XML", "this is not XML", "volume", "50%"},
		{"no Options element", "<Zorvexa><Other><volume>10%</volume></Other></Zorvexa>", "volume", "50%"},
		{"text after an element", Document("<volume><b/>90%</volume>"), "volume", "50%"},
	};
	for(const auto& c : cases)
	{
		eOptionsGuard each;
		xPlatform::OpLastFile("/");
		Write(c.file);
		xOptions::Load();
		EXPECT_EQ(ValueOf(c.option), c.expected) << c.name;
	}
	EXPECT_EQ(handler.PauseCount(), 0); // reading "pause" never paused the machine
}

TEST_F(OptionsFile, OptionsAreAppliedOnlyWhenTheFileHoldsOne)
{
	Option("mode 48k")->Value("on"); // set, not applied
	ASSERT_FALSE(Machine48k());
	Write(Document(""));
	xOptions::Load();
	EXPECT_FALSE(Machine48k()) << "an empty Options element applies nothing";
	std::remove("zorvexa.xml");
	xOptions::Load();
	EXPECT_FALSE(Machine48k()) << "a missing file applies nothing";
	Write(Document("<joystick>cursor</joystick>"));
	xOptions::Load();
	EXPECT_TRUE(Machine48k()) << "one element read: every option is applied";
	EXPECT_EQ(xPlatform::OpJoyKeyFlags(), dword(xPlatform::KEY_FLAG_CURSOR));
	Option("mode 48k")->Change(true); // back to 128K for the next tests
	EXPECT_FALSE(Machine48k());
}

TEST_F(OptionsFile, FailedSaveKeepsTheOldFileAndSaysSo)
{
	// A folder in the file's place cannot be replaced; the write itself succeeds first.
	ASSERT_EQ(mkdir("zorvexa.xml", 0755), 0);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(xOptions::Store());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("settings could not be saved"), std::string::npos) << err;
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
	struct stat st;
	ASSERT_EQ(stat("zorvexa.xml", &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	rmdir("zorvexa.xml");
	// Nothing but the folder's own files: no temporary file stays behind.
	int entries = 0;
	for(xIo::eFileSelect fs("./"); fs.Valid(); fs.Next())
		entries += std::string(fs.Name()).find("zorvexa.xml") != std::string::npos;
	EXPECT_EQ(entries, 0);
}
