// zorvexa-run from the outside: its options, its reports and its exit status.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/MenuLines.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "base/Types.h"
#include "tests/support/MenuLines.h"

namespace
{
struct eRun
{
	int status;
	std::string out;
};

eRun RunRunner(const std::string& args)
{
	eRun r{-1, ""};
	FILE* p = popen((std::string(ZORVEXA_TARGET_EMULATOR ZORVEXA_RUNNER) + " " + args + " 2>/dev/null").c_str(), "r");
	if(!p)
		return r;
	char buf[4096];
	size_t n;
	while((n = std::fread(buf, 1, sizeof(buf), p)) > 0)
		r.out.append(buf, n);
	const int status = pclose(p);
	r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return r;
}
} // namespace

TEST(Runner, HelpAndBadCommandLines)
{
	const eRun help = RunRunner("--help");
	EXPECT_EQ(help.status, 0);
	for(const char* option : {"--frames", "--keys", "--screen-png", "--screen-ui", "--status", "--text", "--regs", "--dump",
			"--wav", "--open", "--mode48"})
		EXPECT_NE(help.out.find(option), std::string::npos) << option;
	EXPECT_EQ(RunRunner("--no-such-option").status, 2);
	EXPECT_EQ(RunRunner("--frames").status, 2);
	EXPECT_EQ(RunRunner("--dump 4000").status, 2);
	EXPECT_EQ(RunRunner("--keys 10:NOSUCHKEY").status, 2);
	EXPECT_EQ(RunRunner("--wav-source organ --wav x.wav").status, 2);
}

// Scripts find a menu line by its name in this list: it is the menu's, line for line.
TEST(Runner, MenuLinesAreTheMenusInItsOrder)
{
	const eRun run = RunRunner("--menu-lines");
	ASSERT_EQ(run.status, 0);
	std::istringstream lines(run.out);
	std::string name;
	int k = 0;
	for(; std::getline(lines, name); ++k)
		EXPECT_EQ(xTest::MenuLineOf(name.c_str()), k) << name;
	EXPECT_EQ(k, xTest::MenuLineCount());
	EXPECT_NE(run.out.find("pause\n"), std::string::npos);
}

TEST(Runner, ServiceMenuAnd48kBasicAsText)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	const eRun menu = RunRunner("--root " + root.Dir() + " --frames 50 --text --regs");
	ASSERT_EQ(menu.status, 0);
	for(const char* line : {"TR-DOS", "128 BASIC", "48 BASIC"})
		EXPECT_NE(menu.out.find(line), std::string::npos) << menu.out;
	EXPECT_NE(menu.out.find("rom=2"), std::string::npos) << menu.out;
	const eRun basic = RunRunner("--root " + root.Dir() + " --mode48 --frames 150 --text --dump 5C3A:2");
	ASSERT_EQ(basic.status, 0);
	EXPECT_NE(basic.out.find("1982 Sinclair Research Ltd"), std::string::npos) << basic.out;
	EXPECT_NE(basic.out.find("5C3A:"), std::string::npos) << basic.out;
}

TEST(Runner, OpensTypesAndWritesPictureAndSound)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	const std::string png = root.Dir() + "/shot.png", wav = root.Dir() + "/sound.wav";
	const eRun typed = RunRunner("--root " + root.Dir() + " --mode48 --frames 250 --keys 150:P,2,SYM+K,2,ENTER --text --screen-png " +
		png + " --wav " + wav + " --wav-source beeper");
	ASSERT_EQ(typed.status, 0);
	EXPECT_EQ(typed.out.substr(0, 2), "4\n") << typed.out;
	std::string data;
	ASSERT_TRUE(xTest::ReadFile(png, &data));
	EXPECT_EQ(data.substr(1, 3), "PNG");
	ASSERT_TRUE(xTest::ReadFile(wav, &data));
	ASSERT_GT(data.size(), 44u);
	EXPECT_EQ(data.substr(0, 4), "RIFF");
	EXPECT_EQ(data.substr(8, 4), "WAVE");
	// 250 frames of 71680 T-states at 3.5 MHz, 44100 samples of 4 bytes a second.
	EXPECT_NEAR(double(data.size() - 44), 250 * 71680 / 3500000.0 * 44100 * 4, 250 * 4); // 903 or 904 a frame
	EXPECT_NE(RunRunner("--root " + root.Dir() + " --open /no/such.tap").status, 0);
	EXPECT_NE(RunRunner("--root " + root.Dir() + " --screen-png /no/such/folder/x.png").status, 0);
}

// The menu keys go through the user interface as the buttons do: MENU opens the menu, DOWN
// walks it, ENTER presses the line ("sound": mix to beeper), and the options file written
// at the end keeps the change.
TEST(Runner, MenuKeysChangeAnOptionThatTheOptionsFileKeeps)
{
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	std::string to_sound = "10:MENU";
	for(int k = 0; k < xTest::MenuLineOf("sound"); ++k)
		to_sound += ",DOWN";
	const std::string keys = " --keys " + to_sound + ",ENTER";
	const eRun run = RunRunner("--root " + root.Dir() + " --options --frames 100" + keys);
	ASSERT_EQ(run.status, 0);
	std::string xml;
	ASSERT_TRUE(xTest::ReadFile(root.Dir() + "/zorvexa.xml", &xml));
	EXPECT_NE(xml.find("<sound>beeper</sound>"), std::string::npos) << xml;
	// Read back on the next run: one more press steps on to the AY.
	RunRunner("--root " + root.Dir() + " --options --frames 100" + keys);
	ASSERT_TRUE(xTest::ReadFile(root.Dir() + "/zorvexa.xml", &xml));
	EXPECT_NE(xml.find("<sound>ay</sound>"), std::string::npos) << xml;
}

// "open file" opens the browser in the working directory: "..", the folder res, then the
// tape, which the last ENTER opens; its name is on the status line and the picture written
// with --screen-ui shows the line over the picture.
TEST(Runner, OpensAFileThroughTheMenuAndTheBrowser)
{
	ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	std::string tap;
	ASSERT_TRUE(xTest::ReadFile(tap_file, &tap));
	FILE* f = std::fopen((root.Dir() + "/munchkin.tap").c_str(), "wb");
	ASSERT_NE(f, nullptr);
	std::fwrite(tap.data(), 1, tap.size(), f);
	std::fclose(f);
	const std::string args = "--root " + root.Dir() + " --frames 70 --keys 10:MENU,ENTER,DOWN,DOWN,ENTER --status --regs";
	const eRun opened = RunRunner(args);
	ASSERT_EQ(opened.status, 0);
	EXPECT_NE(opened.out.find("status: munchkin.tap\n"), std::string::npos) << opened.out;
	// The auto-start macro has reset into the 128K editor (the default tape start): slot 0
	// holds the editor's ROM, and the machine no longer runs the service ROM.
	EXPECT_NE(opened.out.find("slots=0,"), std::string::npos) << opened.out;
	const std::string plain = root.Dir() + "/plain.png", seen = root.Dir() + "/seen.png";
	ASSERT_EQ(RunRunner(args + " --screen-png " + plain).status, 0);
	ASSERT_EQ(RunRunner(args + " --screen-png " + seen + " --screen-ui").status, 0);
	std::string a, b;
	ASSERT_TRUE(xTest::ReadFile(plain, &a));
	ASSERT_TRUE(xTest::ReadFile(seen, &b));
	EXPECT_NE(a, b) << "the status line is in the picture the user sees, not in the emulated one";
	// Two seconds later (100 frames) the line is gone again.
	const eRun later = RunRunner("--root " + root.Dir() + " --frames 200 --keys 10:MENU,ENTER,DOWN,DOWN,ENTER --status");
	EXPECT_NE(later.out.find("status: \n"), std::string::npos) << later.out;
}

namespace
{
// The bytes of a --dump ADDR:LEN in the runner's output.
std::string Dumped(const std::string& out, unsigned from, unsigned len)
{
	std::string bytes;
	char head[8];
	std::snprintf(head, sizeof(head), "%04X:", from);
	size_t at = out.find(head);
	while(at != std::string::npos && bytes.size() < len)
	{
		const size_t end = out.find('\n', at);
		std::istringstream line(out.substr(at + 5, end - at - 5));
		for(unsigned v; bytes.size() < len && line >> std::hex >> v;)
			bytes.push_back(char(v));
		at = end == std::string::npos ? end : end + 1;
	}
	return bytes;
}

// "KEY,KEY,..." with `key` n times.
std::string Times(const char* key, int n)
{
	std::string keys;
	for(int i = 0; i < n; ++i)
		keys += std::string(i ? "," : "") + key;
	return keys;
}
} // namespace

// The tape's block list driven through the runner's menu keys, as the buttons drive it:
// in 48K BASIC, with munchkin inserted (no auto-play), the list's fifth block (the game's
// code header) is picked, LOAD ""CODE typed, and the menu's "tape" line starts the tape:
// the code loads, not the loading screen before it. Picking "rewind" after the block
// brings the tape back to its start: LOAD ""CODE then loads the first code block there,
// the loading screen.
TEST(Runner, PicksATapeBlockFromTheMenuAndLoadsFromThere)
{
	ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	std::string tap;
	ASSERT_TRUE(xTest::ReadFile(tap_file, &tap));
	std::vector<std::string> blocks; // flag, data, checksum
	for(size_t pos = 0; pos + 2 <= tap.size(); pos += 2 + (byte(tap[pos]) | byte(tap[pos + 1]) << 8))
		blocks.push_back(tap.substr(pos + 2, byte(tap[pos]) | byte(tap[pos + 1]) << 8));
	ASSERT_EQ(blocks.size(), 6u);
	const auto data = [&](int b) { return blocks[size_t(b)].substr(1, blocks[size_t(b)].size() - 2); };
	const unsigned code_at = byte(blocks[4][14]) | byte(blocks[4][15]) << 8;
	// The loading screen's top two thirds: the report after the load writes to the bottom one.
	const std::string screen = data(3).substr(0, 0x1000), code = data(5);

	const int blocks_line = xTest::MenuLineOf("tape blocks"), tape_line = xTest::MenuLineOf("tape");
	ASSERT_GE(blocks_line, 0);
	ASSERT_GE(tape_line, 0);
	// Each chord takes 8 frames; every step starts after the one before has ended.
	const std::string pick = "150:MENU," + Times("DOWN", blocks_line) + ",FIRE," + Times("DOWN", 4) + ",FIRE";
	// The menu opens on the line it was left on, the list on the current block.
	const std::string rewind = "400:MENU,FIRE," + Times("UP", 8) + ",FIRE";
	const std::string load = "550:J,SYM+P,SYM+P,CAPS+SYM,I,ENTER";
	const int to_tape = tape_line - blocks_line;
	const std::string start = "650:MENU," + Times(to_tape > 0 ? "DOWN" : "UP", std::abs(to_tape)) + ",FIRE,MENU";
	const std::string args = "--root " + root.Dir() + " --options --mode48 --open " + tap_file + " --frames 1500 --keys " +
		pick + " --keys " + load + " --keys " + start + " --dump 4000:1000";
	char code_dump[32];
	std::snprintf(code_dump, sizeof(code_dump), " --dump %04X:%zX", code_at, code.size());
	struct eCase
	{
		const char* name;
		std::string keys;
		bool screen_loaded, code_loaded;
	};
	const eCase cases[] = {
		{"the code block picked", "", false, true},
		{"the code block picked, then rewind", " --keys " + rewind, true, false},
	};
	for(const eCase& c : cases)
	{
		FILE* f = std::fopen((root.Dir() + "/zorvexa.xml").c_str(), "w"); // written anew by each run
		ASSERT_NE(f, nullptr);
		std::fputs("<?xml version=\"1.0\" ?>\n<Zorvexa><Options><auto_play_image>off</auto_play_image></Options></Zorvexa>\n", f);
		std::fclose(f);
		const eRun run = RunRunner(args + c.keys + code_dump);
		ASSERT_EQ(run.status, 0) << c.name;
		EXPECT_EQ(Dumped(run.out, 0x4000, unsigned(screen.size())) == screen, c.screen_loaded) << c.name;
		EXPECT_EQ(Dumped(run.out, code_at, unsigned(code.size())) == code, c.code_loaded) << c.name;
	}
}
