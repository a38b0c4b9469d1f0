// The auto-play macro's two ways to start a tape: through the 128K editor's Tape Loader
// (the "tape start" option's default) and in 48K BASIC; the TZX hardware block choosing the
// way; and rainbow-128, which needs 128 BASIC, reaching its demo with the default options.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "board/Ula.h"
#include "z80/Z80.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/tape/ImageBuilder.h"
#include "tests/tape/TapeStart.h"

using namespace xTest;

namespace
{
// A TZX of one header and data block behind a hardware block of (id, info) entries for
// computers (type 0).
std::string TzxWithHardware(std::initializer_list<std::pair<byte, byte>> entries)
{
	eTzx tzx;
	eBytes hardware;
	for(const auto& [id, info] : entries)
		Append(hardware, eBytes{0, id, info});
	tzx.Block(0x33, {{entries.size(), 1}}, hardware);
	eBytes header(17, ' ');
	header[0] = 3;
	tzx.Standard(RomBlock(0x00, header)).Standard(RomBlock(0xFF, Noise(100, 1)));
	return std::string(tzx.bytes.begin(), tzx.bytes.end());
}

// Where the macro went 110 frames after the open: the 128K editor's menu (having run its
// Tape Loader, whose menu stays on the screen until the program clears it) or 48K BASIC,
// whose LOAD "" has named the tape's first header.
std::string StartedIn(const std::string& tzx, bool mode48)
{
	xTools::eHeadless h(mode48);
	if(!h.Handler().OpenFile("game.tzx", tzx.data(), tzx.size()))
		return "not opened";
	h.RunFrames(110);
	const std::string text = xTools::ScreenTextJoined(h.Machine());
	if(text.find("Tape Loader") != std::string::npos)
		return "128k";
	if(text.find("Bytes:") != std::string::npos || text.find("Program:") != std::string::npos
		|| text.find("Sinclair Research") != std::string::npos)
		return "48k";
	return "elsewhere: " + text;
}
} // namespace

TEST(TapeStart, TheOptionTheModeAndTheTapesHardwareBlockChooseTheWay)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string plain = TzxWithHardware({});
	const std::string needs_128k = TzxWithHardware({{3, 1}}); // uses the 128K's hardware
	const std::string only_128k = TzxWithHardware({{1, 3}, {3, 0}}); // does not run on a 48K
	const std::string only_48k = TzxWithHardware({{1, 0}, {3, 3}}); // does not run on a 128K
	struct eCase
	{
		const char* name;
		const char* option;
		bool mode48;
		const std::string& tape;
		const char* way;
	};
	const eCase cases[] = {
		{"the default", nullptr, false, plain, "128k"},
		{"the option at 48k", "48k", false, plain, "48k"},
		{"48K mode", "128k", true, plain, "48k"},
		{"a tape that uses the 128K", "48k", false, needs_128k, "128k"},
		{"a tape that does not run on a 48K", "48k", false, only_128k, "128k"},
		{"a tape that does not run on a 128K", "128k", false, only_48k, "48k"},
		{"48K mode over the tape's wish", "128k", true, needs_128k, "48k"},
	};
	for(const eCase& c : cases)
	{
		std::unique_ptr<eOptionValue> option;
		if(c.option)
			option = std::make_unique<eOptionValue>("tape start", c.option);
		EXPECT_EQ(StartedIn(c.tape, c.mode48), c.way) << c.name;
	}
}

TEST(TapeStart, Rainbow128ReachesItsDemoWithTheDefaultOptions)
{
	ZORVEXA_REQUIRE_TESTDATA(file, "media/compat/rainbow-128.tzx");
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	// The runner's sound of the AY chip, as a user hears it: silent before the load, music
	// after (no sound is kept while the tape loads fast, some 7 s of the 30).
	const std::string wav = root.Dir() + "/rainbow.wav";
	const std::string command = std::string(ZORVEXA_TARGET_EMULATOR ZORVEXA_RUNNER) + " --root " + root.Dir() + " --open " + file +
		" --frames 1500 --wav " + wav + " --wav-source ay > /dev/null 2>&1";
	const int status = std::system(command.c_str());
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
	std::ifstream in(wav, std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_GT(bytes.size(), 44u + 4 * 44100 * 20);
	// The left channel's spread over one second.
	auto spread = [&](double from_s) {
		double sum = 0, square = 0;
		const size_t first = 44 + size_t(from_s * 44100) * 4;
		for(size_t i = 0; i < 44100; ++i)
		{
			const double v = std::int16_t(byte(bytes[first + 4 * i]) | byte(bytes[first + 4 * i + 1]) << 8);
			sum += v;
			square += v * v;
		}
		return std::sqrt(square / 44100 - (sum / 44100) * (sum / 44100));
	};
	EXPECT_LT(spread(0.2), 10.0) << "silence before the load";
	EXPECT_GT(spread(19.0), 500.0) << "music once the demo runs";

	// The demo's picture moves.
	std::string data;
	ASSERT_TRUE(ReadFile(file, &data));
	xTools::eHeadless h;
	ASSERT_TRUE(h.Handler().OpenFile("rainbow-128.tzx", data.data(), data.size()));
	eTape* tape = h.Machine().Device<eTape>(DEVICE_TAPE);
	ASSERT_TRUE(h.RunUntil([&] { return h.Frame() > 1 && !tape->Started() && !h.Handler().Macro(); }, 3000));
	h.RunFrames(200);
	const byte* screen = h.Handler().ScreenData();
	const std::vector<byte> before(screen, screen + eUla::SCREEN_SIZE);
	h.RunFrames(10);
	int changed = 0;
	for(size_t i = 0; i < before.size(); ++i)
		changed += h.Handler().ScreenData()[i] != before[i];
	EXPECT_GT(changed, 100) << "the picture stands still: " << xTools::ScreenTextJoined(h.Machine());
	EXPECT_GE(h.Machine().CPU()->pc, 0x4000) << "the demo's code runs";
}
