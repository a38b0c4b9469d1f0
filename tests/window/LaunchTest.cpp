// The program as a launcher starts it: `zorvexa FILE` opens the file and auto-play loads the
// tape; a file that cannot be read is said and the program starts anyway, ending with status
// 1; --version answers without a window.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tests/window/Expected.h"
#include "tests/window/UserSteps.h"

using namespace std::chrono_literals;
using namespace xTest;

namespace
{
// A launcher's start: a script in `dir` that runs the program with `args`. The script
// replaces itself with the program, so the session's process is the program's.
std::string Launcher(const std::string& dir, const std::vector<std::string>& args)
{
	std::string script = "#!/bin/sh\nexec '" ZORVEXA_PROGRAM "'";
	for(const std::string& a : args)
		script += " '" + a + "'";
	const std::string path = dir + "/launch.sh";
	EXPECT_TRUE(WriteTextFile(path, script + "\n"));
	chmod(path.c_str(), 0755);
	return path;
}

class WindowLaunch : public testing::Test
{
protected:
	void SetUp() override
	{
		ZORVEXA_REQUIRE_NATIVE_PROGRAM();
		const std::string missing = eXSession::Missing();
		ASSERT_TRUE(missing.empty()) << missing << "is missing: the set-up installs it";
		root = std::make_unique<eRomRoot>(eRomSet::Shared);
		if(!root->Missing().empty())
			GTEST_SKIP() << root->Missing();
		ASSERT_TRUE(x.Start());
	}
	void TearDown() override
	{
		if(HasFailure())
			std::printf("program output:\n%s\n", x.Log().c_str());
	}
	bool Launch(const std::vector<std::string>& args)
	{
		return x.Run(Launcher(root->Dir(), args), root->Dir(), {"SDL_AUDIODRIVER=dummy"});
	}
	testing::AssertionResult Quits(int status)
	{
		if(!x.Press({"Return", "Escape"}))
			return testing::AssertionFailure() << "the quit buttons did not reach the program";
		const int ended = x.WaitExit(20s);
		x.Release({"Return", "Escape"});
		if(ended != status)
			return testing::AssertionFailure() << "ended with " << ended << ", not " << status;
		return testing::AssertionSuccess();
	}

	std::unique_ptr<eRomRoot> root;
	eXSession x;
};
} // namespace

// Both the Sinclair ROMs and the open replacement that a fresh set-up provisions without a
// ROM folder (no TR-DOS there).
class WindowLaunchRoms : public WindowLaunch, public testing::WithParamInterface<eRomSet>
{
};

TEST_P(WindowLaunchRoms, FileOnTheCommandLineAutoLoads)
{
	ZORVEXA_REQUIRE_TESTDATA(tap_file, "media/munchkin.tap");
	root.reset();
	root = std::make_unique<eRomRoot>(GetParam());
	if(!root->Missing().empty())
		GTEST_SKIP() << root->Missing();
	std::string tap;
	ASSERT_TRUE(ReadFile(tap_file, &tap));
	const std::string game = root->Dir() + "/munchkin.tap";
	ASSERT_TRUE(WriteTextFile(game, tap));
	ePicture loading;
	{
		xTools::eHeadless h;
		ASSERT_TRUE(RunToLoadingScreen(h, tap));
		loading = PictureOf(h);
	}
	ASSERT_TRUE(Launch({"munchkin.tap"})); // relative to the launcher's folder
	EXPECT_TRUE(ShowsPicture(x, loading, 60s)) << "the tape's loading screen";
	EXPECT_TRUE(Quits(0));
	std::string options;
	ReadFile(root->Dir() + "/zorvexa.xml", &options);
	EXPECT_NE(options.find(game), std::string::npos) << "the tape is the last file, by its whole path:\n" << options;
}

INSTANTIATE_TEST_SUITE_P(RomSets, WindowLaunchRoms, testing::Values(eRomSet::Shared, eRomSet::OpenSE),
	[](const testing::TestParamInfo<eRomSet>& info) { return info.param == eRomSet::Shared ? "shared" : "opense"; });

TEST_F(WindowLaunch, UnreadableFileIsSaidAndTheProgramStartsAnyway)
{
	ePicture boot;
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		boot = PictureOf(h);
	}
	const std::string missing = root->Dir() + "/no-such-game.tap";
	ASSERT_TRUE(Launch({missing}));
	EXPECT_TRUE(ShowsPicture(x, boot, 20s, {{0, 0, ePicture::WIDTH, 180}})) << "the boot menu above the status line";
	EXPECT_TRUE(x.Running());
	EXPECT_TRUE(Quits(1));
	EXPECT_NE(x.Log().find("zorvexa: " + missing + ": "), std::string::npos) << "the reason on standard error";
}

TEST_F(WindowLaunch, UnknownOptionEndsBeforeAnyWindow)
{
	ASSERT_TRUE(Launch({"--joystick=kempston"}));
	EXPECT_EQ(x.WaitExit(20s), 2);
	EXPECT_NE(x.Log().find("unknown option --joystick=kempston"), std::string::npos) << x.Log();
}
