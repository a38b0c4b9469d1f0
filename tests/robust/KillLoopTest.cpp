// The stores killed at any moment: after each kill the files that exist are complete (the
// old or the new state, a whole picture, a whole options file) and the next start of the
// program removes every temporary file the killed run left.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "io/AtomicFile.h"

namespace
{
namespace fs = std::filesystem;

// The loop stores three files a round (see StoreLoop.cpp).
constexpr int STORES_A_ROUND = 3;

// Runs the store loop in `dir`. With `kill_after` >= STORES_A_ROUND the loop is killed once
// it has announced that many stores, at a random moment within the next round: `within`
// (0 to 1) of the time the last whole round took. Returns the wait status; a loop that
// ends by itself is left to its end.
int RunStores(const std::string& dir, const char* mode, int kill_after = -1, double within = 0)
{
	int announced[2];
	if(pipe(announced) != 0)
		return -1;
	const pid_t pid = fork();
	if(pid == 0)
	{
		dup2(announced[1], 1);
		close(announced[0]);
		close(announced[1]);
		execl(ZORVEXA_STORE_LOOP, ZORVEXA_STORE_LOOP, dir.c_str(), mode, static_cast<char*>(nullptr));
		_exit(127);
	}
	close(announced[1]);
	if(pid < 0)
	{
		close(announced[0]);
		return -1;
	}
	std::vector<std::chrono::steady_clock::time_point> began;
	char c;
	while(int(began.size()) < kill_after && read(announced[0], &c, 1) == 1)
		began.push_back(std::chrono::steady_clock::now());
	if(kill_after >= STORES_A_ROUND && int(began.size()) == kill_after)
	{
		const auto round = began.back() - began[began.size() - 1 - STORES_A_ROUND];
		std::this_thread::sleep_for(round * within);
		kill(pid, SIGKILL);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	close(announced[0]);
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
	std::mt19937 random(2024);
	for(int round = 0; round < 40; ++round)
	{
		// Past the first round (whose options name shots/ first), then anywhere in a round.
		const int stores = std::uniform_int_distribution<int>(STORES_A_ROUND + 1, 4 * STORES_A_ROUND)(random);
		const double within = std::uniform_real_distribution<double>(0, 1)(random);
		const int status = RunStores(dir, "loop", stores, within);
		ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself in round " << round << ", status " << status;
		stray += CountTemporaryFiles(dir);
		ExpectWholeFilesAndClearPictures(dir, round);
	}
	EXPECT_GT(stray, 0) << "no kill landed inside a store: nothing was shown";
	const int status = RunStores(dir, "start");
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	EXPECT_EQ(CountTemporaryFiles(dir), 0);
}
