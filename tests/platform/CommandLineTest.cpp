// The program's command line: what ends at once and with which status, which file opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "tests/platform/FakeHandler.h"

using namespace xPlatform;

namespace
{
// Runs argument lists through the parser and checks the status, text and file that come out, then
// the exit status of opening that file. Parse puts the program's name in front, as argv[0], so the
// cases list just what a user types. It takes the list by value, which leaves the case tables
// unchanged.
eCommandLine Parse(std::vector<const char*> args)
{
	args.insert(args.begin(), "zorvexa");
	return ParseCommandLine(int(args.size()), args.data());
}
} // namespace

TEST(CommandLine, EndsAtOnceWithItsStatus)
{
	struct
	{
		std::vector<const char*> args;
		int status;
		const char* says;
	} cases[] = {
		{{"--help"}, 0, "usage: zorvexa [FILE]"},
		{{"-h"}, 0, "usage: zorvexa [FILE]"},
		{{"game.tap", "--help"}, 0, "usage:"},
		{{"--version"}, 0, "zorvexa 0."},
		{{"--fullscreen"}, 2, "unknown option --fullscreen"},
		{{"-x", "game.tap"}, 2, "unknown option -x"},
		{{"a.tap", "b.tap"}, 2, "one file at most (b.tap is a second)"},
		{{""}, 2, "an empty file name"},
	};
	for(const auto& c : cases)
	{
		const eCommandLine line = Parse(c.args);
		// front() needs a non-empty list; each case here has at least one argument.
		SCOPED_TRACE(c.args.front());
		EXPECT_TRUE(line.Ends());
		EXPECT_EQ(line.status, c.status);
		EXPECT_NE(line.text.find(c.says), std::string::npos) << line.text;
		if(c.status != 0)
		{
			EXPECT_NE(line.text.find("usage:"), std::string::npos) << "an error shows the usage too";
		}
	}
}

TEST(CommandLine, FileBecomesAbsoluteAndTheProgramGoesOn)
{
	const std::string here = std::filesystem::current_path().string();
	struct
	{
		std::vector<const char*> args;
		std::string file;
	} cases[] = {
		{{}, ""},
		{{"game.tap"}, here + "/game.tap"},
		{{"./games/../game.tap"}, here + "/game.tap"},
		{{"/media/sd/jet.z80"}, "/media/sd/jet.z80"},
		{{"--", "-odd-.tap"}, here + "/-odd-.tap"}, // after "--" a dash is a name
		{{"-"}, here + "/-"},
	};
	for(const auto& c : cases)
	{
		const eCommandLine line = Parse(c.args);
		EXPECT_FALSE(line.Ends()) << line.text;
		// ".." is resolved in the path's text: "./games/../game.tap" gives the same file although
		// no games folder is made here.
		EXPECT_EQ(line.file, c.file);
	}
}

TEST(CommandLine, OpenStatusFollowsTheHandler)
{
	// Constructing the fake registers it as the current handler, so OpenCommandLineFile reaches it
	// without being passed it.
	eFakeHandler refusing; // opens nothing
	EXPECT_EQ(OpenCommandLineFile(Parse({})), 0) << "no file: nothing to fail";
	EXPECT_EQ(OpenCommandLineFile(Parse({"/no/such/file.tap"})), 1);
}
