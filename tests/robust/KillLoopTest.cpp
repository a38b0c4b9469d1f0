// The stores killed at any moment: after each kill the files that exist are complete (the
// old or the new state, a whole picture, a whole options file) and the next start of the
// program removes every temporary file the killed run left.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "io/AtomicFile.h"

namespace
{
namespace fs = std::filesystem;

int RunStores(const std::string& dir, const char* mode, int kill_after_us)
{
	const pid_t pid = fork();
	if(pid == 0)
	{
		execl(ZORVEXA_STORE_LOOP, ZORVEXA_STORE_LOOP, dir.c_str(), mode, static_cast<char*>(nullptr));
		_exit(127);
	}
	if(pid < 0)
		return -1;
	if(kill_after_us >= 0)
	{
		usleep(useconds_t(kill_after_us));
		kill(pid, SIGKILL);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	return status;
}

int CountTemporaryFiles(const std::string& dir)
{
	int n = 0;
	for(const char* folder : {"", "/shots"})
	{
		for(const auto& e : fs::directory_iterator(dir + folder))
			n += xIo::IsTemporaryName(e.path().filename().c_str());
	}
	return n;
}

// Every stored file is whole; the pictures go, so that the numbers never run out.
void ExpectWholeFilesAndClearPictures(const std::string& dir, int round)
{
	std::string data;
	if(xTest::ReadFile(dir + "/shots/game.sna", &data))
	{
		EXPECT_EQ(data.size(), 131103u) << "round " << round;
	}
	tinyxml2::XMLDocument doc;
	if(fs::exists(dir + "/zorvexa.xml"))
	{
		EXPECT_EQ(doc.LoadFile((dir + "/zorvexa.xml").c_str()), tinyxml2::XML_SUCCESS) << "round " << round;
	}
	for(const auto& e : fs::directory_iterator(dir + "/shots"))
	{
		const std::string name = e.path().filename();
		if(name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
			continue;
		ASSERT_TRUE(xTest::ReadFile(e.path(), &data));
		EXPECT_GT(data.size(), 100u) << name << " in round " << round;
		EXPECT_EQ(data.substr(1, 3), "PNG") << name;
		EXPECT_EQ(data.substr(data.size() - 8, 4), "IEND") << name << " is cut short";
		fs::remove(e.path());
	}
}
} // namespace

TEST(KillLoop, StoresKilledAnywhereLeaveNoStrayFileAfterTheNextStart)
{
	if(*ZORVEXA_TARGET_EMULATOR)
		GTEST_SKIP() << "the store loop is a program of this build, which runs under " << ZORVEXA_TARGET_EMULATOR
					 << "here; it is killed at random moments only in a native build";
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);
	const std::string dir = root.Dir();
	ASSERT_TRUE(fs::create_directory(dir + "/shots"));
	int stray = 0;
	unsigned seed = 2024;
	for(int round = 0; round < 40; ++round)
	{
		seed = seed * 1103515245u + 12345u;
		const int status = RunStores(dir, "loop", 10000 + int(seed >> 8) % 50000);
		ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself in round " << round << ", status " << status;
		stray += CountTemporaryFiles(dir);
		ExpectWholeFilesAndClearPictures(dir, round);
	}
	EXPECT_GT(stray, 0) << "no kill landed inside a store: nothing was shown";
	const int status = RunStores(dir, "start", -1);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(CountTemporaryFiles(dir), 0);
}
