/*
 * Brings the headless machine or the running program to a known screen, so that a test goes on
 * from a state it has seen. The waits poll for a condition up to a limit, counted in frames on the
 * headless machine and in time on the X session. A wait on the X session that runs out describes
 * the last frame it got. MoveMenuFocus is built from single steps, each confirmed on the screen
 * before the next key is sent.
 */
#include "tests/window/UserSteps.h"

#include <cstdio>
#include <cstring>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "platform/VazezeHandler.h"
#include "tape/Tape.h"

namespace xTest
{
namespace
{
// Where the data of the tape's first block of 6912 bytes (a picture) begins; past the end
// when there is none. A TAP block: its length (16 bits), flag byte, data, checksum.
size_t LoadingScreenData(const std::string& tap)
{
	// Here i stands on the length bytes of a block. After a 19-byte header block at 0 the next
	// block begins at 21, and a picture in it at 24.
	for(size_t i = 0; i + 2 <= tap.size();)
	{
		const size_t n = byte(tap[i]) | byte(tap[i + 1]) << 8;
		// The length counts the flag byte and the checksum as well as the data; the data begin
		// after two length bytes and the flag.
		if(n == 6912 + 2)
			return i + 3;
		i += 2 + n;
	}
	return tap.size();
}
} // namespace

testing::AssertionResult RunToLoadingScreen(xTools::eHeadless& h, const std::string& tap)
{
	if(!h.Handler().OpenFile("munchkin.tap", tap.data(), tap.size()))
		return testing::AssertionFailure() << "the tape did not open";
	const size_t picture = LoadingScreenData(tap);
	if(picture >= tap.size())
		return testing::AssertionFailure() << "the tape holds no loading screen";
	// The pointer is taken once and read again on each check, so the comparison follows the memory
	// as the tape fills it.
	const byte* screen = h.Machine().Memory()->PagePtr(RAM_5);
	if(!h.RunUntil([&] { return std::memcmp(screen, tap.data() + picture, 6912) == 0; }, 2000))
		return testing::AssertionFailure() << "the loading screen did not load";
	if(!h.RunUntil([&] { return !h.Machine().Device<eTape>(DEVICE_TAPE)->Started(); }, 2000))
		return testing::AssertionFailure() << "the tape did not end";
	h.RunFrames(25);
	return testing::AssertionSuccess();
}

namespace
{
using namespace std::chrono_literals;
constexpr eMs STEP_TIMEOUT = 10s;

std::string Ended(eXSession& x)
{
	if(x.Running())
		return "";
	// The program has already ended here, so a timeout of zero is enough to fetch its status.
	return " (the program has ended with status " + std::to_string(x.WaitExit(eMs(0))) + ")";
}

int Differences(const ePicture& a, const ePicture& b, const std::vector<xUi::eRect>& areas)
{
	// A pixel that lies in two of the areas counts twice, which matters to the reported number but
	// not to the test for 0.
	int n = 0;
	for(const xUi::eRect& r : areas)
		n += a.Differences(b, r);
	return n;
}
} // namespace

testing::AssertionResult ShowsPicture(
	eXSession& x, const ePicture& expected, eMs timeout, const std::vector<xUi::eRect>& areas)
{
	eFrame last;
	if(x.WaitFor([&](const eFrame& f) { return Differences(f.Picture(), expected, areas) == 0; }, timeout, &last))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << Differences(last.Picture(), expected, areas)
									   << " pixels still differ from the expected picture"
									   << Ended(x);
}

testing::AssertionResult Highlights(
	eXSession& x, const std::vector<xUi::eRect>& areas, word colour, int index, eMs timeout)
{
	// Highlighted gives -2 when several areas are lit, so a frame that shows two highlights at
	// once matches neither a line nor -1.
	eFrame last;
	if(x.WaitFor([&](const eFrame& f) { return Highlighted(f.Picture(), areas, colour) == index; }, timeout, &last))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "highlighted: " << Highlighted(last.Picture(), areas, colour)
									   << ", expected " << index << Ended(x);
}

testing::AssertionResult Step(
	eXSession& x, const std::string& key, const std::vector<xUi::eRect>& areas, word colour, int index)
{
	if(!x.Tap(key))
		return testing::AssertionFailure() << "the key " << key << " could not be sent";
	return Highlights(x, areas, colour, index, STEP_TIMEOUT) << " after " << key;
}

testing::AssertionResult MoveMenuFocus(eXSession& x, int from, int to)
{
	const std::vector<xUi::eRect> lines = MenuLines();
	for(int k = from; k != to;)
	{
		k += to > k ? 1 : -1;
		testing::AssertionResult r = Step(x, to > from ? "Down" : "Up", lines, FOCUS_565, k);
		if(!r)
			return r << " (menu line " << k << " on the way from " << from << " to " << to << ")";
	}
	return testing::AssertionSuccess();
}

void WriteOptions(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& options)
{
	// Names and values go into the XML as they stand, so they must not hold characters such as <
	// or &.
	std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Zorvexa>\n    <Options>\n";
	bool help_given = false;
	for(const auto& [name, value] : options)
	{
		xml += "        <" + name + ">" + value + "</" + name + ">\n";
		help_given = help_given || name == "help_shown";
	}
	// The help screen of the first start is a case of its own: the others start on the machine.
	if(!help_given)
		xml += "        <help_shown>on</help_shown>\n";
	xml += "    </Options>\n</Zorvexa>\n";
	const std::string path = dir + "/zorvexa.xml";
	FILE* f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr) << path;
	EXPECT_EQ(std::fwrite(xml.data(), 1, xml.size(), f), xml.size());
	std::fclose(f);
}
} // namespace xTest
