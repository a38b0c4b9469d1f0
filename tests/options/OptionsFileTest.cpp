// The options file: reading in any order and with faults, writing, the round trip, and a
// failed save that keeps the old file. Every test runs in a private working directory.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "options/OptionsFile.h"
#include "platform/VazezeHandler.h"
#include "tests/options/OptionsGuard.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "ui/FileSelect.h"

namespace
{
// Gives each test its own folder, guarded options and a started handler. The folder comes first,
// so that the relative name "zorvexa.xml" falls inside it, and OnInit comes last, as it would read
// such a file. Tear-down goes the other way, so the handler finishes while its folder is still
// there.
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
	// Replaces the whole options file with exactly these bytes. A failed open leaves only this
	// function, so the calling test runs on, though already marked as failed.
	static void Write(const std::string& text)
	{
		FILE* f = std::fopen("zorvexa.xml", "wb");
		ASSERT_NE(f, nullptr);
		std::fwrite(text.data(), 1, text.size(), f);
		std::fclose(f);
	}
	// The text is pasted in without escaping, so a case can pass broken markup as well as good
	// elements.
	static std::string Document(const std::string& options, const char* root_name = "Zorvexa")
	{
		return std::string("<?xml version=\"1.0\" ?><") + root_name + "><Options>" + options + "</Options></" + root_name + ">";
	}
	// The names and texts of the elements under Options, in file order.
	static std::vector<std::pair<std::string, std::string>> Stored()
	{
		std::vector<std::pair<std::string, std::string>> elements;
		tinyxml2::XMLDocument doc;
		// A file that cannot be read gives an empty list, and so does one without the expected
		// root or Options element, so the caller's comparison fails instead of the helper.
		if(doc.LoadFile("zorvexa.xml") != tinyxml2::XML_SUCCESS)
			return elements;
		const tinyxml2::XMLElement* root = doc.FirstChildElement("Zorvexa");
		const tinyxml2::XMLElement* options = root ? root->FirstChildElement("Options") : nullptr;
		for(const tinyxml2::XMLElement* e = options ? options->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
			elements.emplace_back(e->Name(), e->GetText() ? e->GetText() : "");
		return elements;
	}
	// Asks the ROM device, not the option, so it shows whether the mode was applied and not merely
	// set.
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
		{"key_maps", ""}, {"tapes_in_48k", ""}, {"recent", ""}, {"joystick", "auto"}, {"state_format", "sna"}, {"state_files", "in zorvexa/"}, {"sound", "mix"}, {"sound_chip", "ay"}, {"ay_stereo", "abc"},
		{"volume", "50%"}, {"fast_tape", "on"}, {"auto_play_image", "on"}, {"tape_start", "auto"}, {"resume", "off"},
		{"disk_write", "on"}, {"hobeta", "new disk"}, {"mode_48k", "off"}, {"menu_pauses", "on"}};
	EXPECT_EQ(Stored(), expected);
	std::string text;
	ASSERT_TRUE(xTest::ReadFile("zorvexa.xml", &text));
	// Byte for byte the document that earlier versions wrote (with TinyXML): the same
	// declaration with an empty standalone value left out, four spaces per level.
	std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n";
	for(const auto& [name, value] : expected)
		document += "        <" + name + ">" + value + "</" + name + ">\n";
	document += "    </Options>\n</Zorvexa>\n";
	EXPECT_EQ(text, document);

	// Change everything stored, read the file back: the stored defaults return.
	for(const char* name : {"state slot", "state format", "state files", "joystick", "sound", "sound chip", "ay stereo", "volume", "fast tape",
			 "auto play image", "tape start", "resume", "disk write", "hobeta", "menu pauses"})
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
	ASSERT_EQ(stored.size(), 20u);
	EXPECT_EQ(stored[0], (std::pair<std::string, std::string>{"last_file", "/games/jet.tap"}));
	EXPECT_EQ(stored[5], (std::pair<std::string, std::string>{"joystick", "qaop"}));
	EXPECT_EQ(stored[11], (std::pair<std::string, std::string>{"volume", "80%"}));
	EXPECT_EQ(stored[18], (std::pair<std::string, std::string>{"mode_48k", "off"}));
	EXPECT_EQ(stored.back(), (std::pair<std::string, std::string>{"menu_pauses", "on"}));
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
		{"an empty element keeps a list value", Document("<joystick/><volume>70%</volume>"), "joystick", "auto"},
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
	// Makes the mode a probe: option and machine now disagree, and the machine changes only if
	// Load applies the options. The file used at the end names just the joystick, so the switch to
	// 48K can only come from applying the others too.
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
	// The option stands at "on", so one step turns it off and applies that.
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
	// One line exactly, so that a failed save is reported once.
	EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
	struct stat st;
	ASSERT_EQ(stat("zorvexa.xml", &st), 0);
	EXPECT_TRUE(S_ISDIR(st.st_mode));
	// Removed before the count, so that anything found with this name in it is a leftover.
	rmdir("zorvexa.xml");
	// Nothing but the folder's own files: no temporary file stays behind.
	int entries = 0;
	// Looks for the name anywhere in an entry, because a temporary file's name begins with that of
	// the file it is to replace.
	for(xIo::eFileSelect fs("./"); fs.Valid(); fs.Next())
		entries += std::string(fs.Name()).find("zorvexa.xml") != std::string::npos;
	EXPECT_EQ(entries, 0);
}

// Files that used to crash the reader or stop the program: each is reported in one line,
// the elements before the damage are read and the others keep their defaults.
TEST_F(OptionsFile, UnusableFilesKeepWhatCanBeReadAndSayWhy)
{
	std::string deep = "<?xml version=\"1.0\"?><Zorvexa><Options><volume>80%</volume>";
	for(int i = 0; i < 50000; ++i)
		deep += "<a>";
	std::string huge = Document("<volume>80%</volume>");
	huge.insert(huge.size() - 10, std::string(xOptions::MAX_FILE_SIZE, ' '));
	const struct
	{
		const char* name;
		std::string file;
		const char* why;
		const char* volume;
	} cases[] = {
		{"50,000 nested elements", deep, "nested deeper than", "80%"},
		{"a UTF-8 lead byte ending the file", "<?xml version=\"1.0\"?>\n<Zorvexa>\n<a>\n  \xc8", "not well-formed XML", "50%"},
		{"an unclosed element", Document("<volume>80%</volume><joystick>qaop"), "not well-formed XML", "80%"},
		{"larger than 1 MiB", huge, "more than the 1.0 MiB", "50%"},
		{"empty", "", "not well-formed XML", "50%"},
	};
	for(const auto& c : cases)
	{
		eOptionsGuard each;
		Write(c.file);
		std::remove("zorvexa.xml.bad");
		testing::internal::CaptureStderr();
		xOptions::Load();
		const std::string err = testing::internal::GetCapturedStderr();
		EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.name << ": " << err;
		EXPECT_NE(err.find(c.why), std::string::npos) << c.name << ": " << err;
		EXPECT_NE(err.find("zorvexa.xml"), std::string::npos) << c.name << ": " << err;
		EXPECT_EQ(ValueOf("volume"), c.volume) << c.name;
		EXPECT_EQ(ValueOf("joystick"), "auto") << c.name;
		std::string copy;
		EXPECT_TRUE(xTest::ReadFile("zorvexa.xml.bad", &copy) && copy == c.file) << c.name << ": the file is kept as it was";
	}
	std::remove("zorvexa.xml.bad");
}

TEST_F(OptionsFile, SpecialFilesAreNotReadAndNeverBlock)
{
	ASSERT_EQ(mkfifo("zorvexa.xml", 0644), 0);
	// If Load did hang, the signal would end the process after a minute, so the run fails instead
	// of standing still.
	alarm(60); // a blocking open would wait for a writer forever
	testing::internal::CaptureStderr();
	xOptions::Load();
	std::string err = testing::internal::GetCapturedStderr();
	// Cancels the alarm, which would otherwise strike during a later test.
	alarm(0);
	EXPECT_NE(err.find("is a FIFO"), std::string::npos) << err;
	// The FIFO has to go before a folder can take the same name.
	std::remove("zorvexa.xml");
	ASSERT_EQ(mkdir("zorvexa.xml", 0755), 0);
	testing::internal::CaptureStderr();
	xOptions::Load();
	err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("is a folder"), std::string::npos) << err;
	rmdir("zorvexa.xml");
	testing::internal::CaptureStderr();
	xOptions::Load();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no file at all is the first start: nothing to say";
}

// The file earlier versions wrote for a name full of what XML escapes: read back exactly,
// where the old reader also folded the two spaces into one.
TEST_F(OptionsFile, ReadsTheFilesEarlierVersionsWrote)
{
	// Holds the five named XML escapes, a line feed as a character reference, a two-byte UTF-8
	// letter and two spaces in a row. Each must come back as the single character it stands for,
	// and both spaces must survive.
	Write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n"
		  "        <last_file>/tmp/a  b&amp;c&lt;d&gt;&apos;e&quot;f\xC3\xA9&#x0A;g.sna</last_file>\n"
		  "        <joystick>qaop</joystick>\n        <volume>80%</volume>\n    </Options>\n</Zorvexa>\n");
	xOptions::Load();
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), "/tmp/a  b&c<d>'e\"f\xC3\xA9\ng.sna");
	EXPECT_EQ(ValueOf("joystick"), "qaop");
	EXPECT_EQ(ValueOf("volume"), "80%");
	ASSERT_TRUE(xOptions::Store());
	eOptionsGuard changed;
	// Sets another name first, so that the check below can pass only if Load really brings the old
	// one back.
	xPlatform::OpLastFile("/");
	xOptions::Load();
	EXPECT_EQ(std::string(xPlatform::OpLastFile()), "/tmp/a  b&c<d>'e\"f\xC3\xA9\ng.sna") << "the round trip";
}

// A link to the user's own file beside it is followed once; a link anywhere else (another
// folder, a device) is refused and left as it is.
TEST_F(OptionsFile, SymlinkedFileHasItsTargetReplacedOnlyBesideIt)
{
	Write("<Zorvexa><Options><volume>80%</volume></Options></Zorvexa>");
	ASSERT_EQ(rename("zorvexa.xml", "real.xml"), 0);
	ASSERT_EQ(symlink("real.xml", "zorvexa.xml"), 0);
	xOptions::Load();
	EXPECT_EQ(ValueOf("volume"), "80%");
	Option("volume")->Change(true);
	ASSERT_TRUE(xOptions::Store());
	struct stat st;
	ASSERT_EQ(lstat("zorvexa.xml", &st), 0);
	EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
	std::string stored;
	ASSERT_TRUE(xTest::ReadFile("real.xml", &stored));
	EXPECT_NE(stored.find("<volume>90%</volume>"), std::string::npos) << stored;
	unlink("zorvexa.xml");
	std::remove("real.xml");

	ASSERT_EQ(mkdir("settings", 0755), 0);
	Write("<Zorvexa><Options><volume>80%</volume></Options></Zorvexa>");
	ASSERT_EQ(rename("zorvexa.xml", "settings/real.xml"), 0);
	ASSERT_EQ(symlink("settings/real.xml", "zorvexa.xml"), 0);
	testing::internal::CaptureStderr();
	EXPECT_FALSE(xOptions::Store());
	const std::string err = testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("symbolic link"), std::string::npos) << err;
	ASSERT_TRUE(xTest::ReadFile("settings/real.xml", &stored));
	EXPECT_EQ(stored, "<Zorvexa><Options><volume>80%</volume></Options></Zorvexa>") << "a file in another folder is not replaced";
	int entries = 0;
	for(xIo::eFileSelect fs("settings/"); fs.Valid(); fs.Next())
		entries += fs.IsFile();
	EXPECT_EQ(entries, 1) << "a temporary file was left beside the target";
	unlink("zorvexa.xml");
	std::remove("settings/real.xml");
	rmdir("settings");
}

// Temporary files of a store that was killed go at the next start, beside the options file
// and in the last file's folder; nothing else does, not even a near miss of the pattern or
// the file of a process that still runs.
TEST_F(OptionsFile, StartRemovesOnlyTheStaleTemporaryFiles)
{
	// Provides the id of a process that has ended. The child leaves by _exit, which skips the exit
	// handlers and buffered output copied from the parent, and waitpid collects it; until then its
	// id would still count as in use.
	const pid_t child = fork();
	if(child == 0)
		_exit(0);
	ASSERT_GT(child, 0);
	waitpid(child, nullptr, 0);
	const std::string dead = std::to_string(child), alive = std::to_string(getpid());
	ASSERT_EQ(mkdir("games", 0755), 0);
	// The pattern is the target's name, ".zorvexa-tmp-", a process id, a dash and six letters or
	// digits.
	const std::vector<std::string> stale = {"zorvexa.xml.zorvexa-tmp-" + dead + "-a1B2c3",
		"games/jet.sna.zorvexa-tmp-" + dead + "-ZZZZZZ", "games/jet-001.png.zorvexa-tmp-" + dead + "-q9w8e7"};
	// Each name fails the pattern in one way: a live process, five or seven characters at the end,
	// no process id, a dot among the six, no target name in front, another kind of suffix. The
	// last is the snapshot itself.
	const std::vector<std::string> kept = {"zorvexa.xml.zorvexa-tmp-" + alive + "-a1B2c3",
		"games/jet.sna.zorvexa-tmp-" + dead + "-ZZZZZ", "games/jet.sna.zorvexa-tmp-" + dead + "-ZZZZZZZ",
		"games/jet.sna.zorvexa-tmp--ZZZZZZ", "games/jet.sna.zorvexa-tmp-" + dead + "-ZZ.ZZZ",
		"games/.zorvexa-tmp-" + dead + "-abcdef", "games/jet.sna.tmpABCDEF", "games/jet.sna"};
	for(const auto& names : {stale, kept})
		for(const std::string& name : names)
			ASSERT_TRUE(xTest::WriteTextFile(name, "x")) << name;
	// The tape named here is never created, as only its folder matters. Load has to read this name
	// before it can know that "games" is to be searched.
	Write(Document("<last_file>games/jet.tap</last_file>"));
	xOptions::Load();
	struct stat st;
	for(const std::string& name : stale)
		EXPECT_NE(stat(name.c_str(), &st), 0) << name << " was left";
	for(const std::string& name : kept)
	{
		EXPECT_EQ(stat(name.c_str(), &st), 0) << name << " was removed";
		// The folder must be empty for the rmdir below to succeed.
		std::remove(name.c_str());
	}
	rmdir("games");
}
