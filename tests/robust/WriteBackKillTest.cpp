// kill -9 during disk write-backs: after every kill the image is the old or a new one byte
// for byte, and after the next start nothing else is left in its folder. The kills come
// after a random number of finished write-backs and a random moment into the next one;
// where they land varies from run to run, what must hold does not.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "disk/DiskImage.h"
#include "tests/disk/DiskFiles.h"
#include "tests/robust/RobustKit.h"

using namespace xTest;

namespace
{
class WriteBackKill : public eSystemFixture
{
protected:
	// Starts the loop program; its standard output in `*out`.
	pid_t Spawn(const char* mode, int* out)
	{
		int pipe_fds[2];
		if(pipe(pipe_fds) != 0)
			return -1;
		const pid_t child = fork();
		if(child == 0)
		{
			dup2(pipe_fds[1], 1);
			close(pipe_fds[0]);
			execl(ZORVEXA_WRITE_BACK_LOOP, ZORVEXA_WRITE_BACK_LOOP, root->Dir().c_str(), mode, "disks/game.trd", nullptr);
			_exit(127);
		}
		close(pipe_fds[1]);
		*out = pipe_fds[0];
		return child;
	}
	static int Exit(pid_t child)
	{
		int status = 0;
		waitpid(child, &status, 0);
		return status;
	}
};
} // namespace

TEST_F(WriteBackKill, EveryKillLeavesAWholeImageAndTheNextStartNoDebris)
{
	if(*ZORVEXA_TARGET_EMULATOR)
		GTEST_SKIP() << "the write-back loop is a program of this build, which runs under " << ZORVEXA_TARGET_EMULATOR
					 << "here; it is killed at random moments only in a native build";
	ASSERT_EQ(mkdir("disks", 0755), 0);
	const eBytes original = TrdImage({CodeFile("data", 32768, eBytes(700, 0x55))});
	WriteFile("disks/game.trd", AsText(original));
	std::vector<eBytes> whole = {original};
	for(byte fill : {1, 2})
	{
		eBytes image = original;
		image.resize(std::max(image.size(), size_t(5 * 16 * 256 + 256)), 0);
		std::fill(image.begin() + 5 * 16 * 256, image.begin() + 5 * 16 * 256 + 256, fill);
		whole.push_back(image);
	}
	std::mt19937 random(2027);
	constexpr int KILLS = 120;
	int write_backs = 0, last_finished = 0, in_progress = 0, debris_after_kill = 0;
	for(int k = 0; k < KILLS; ++k)
	{
		int out = -1;
		const pid_t child = Spawn("loop", &out);
		ASSERT_GT(child, 0);
		// At least one write-back finishes before each kill, so the loop counts real ones.
		const int wait_for = 1 + std::uniform_int_distribution<int>(0, 3)(random);
		char c;
		int seen = 0;
		while(seen < wait_for && read(out, &c, 1) == 1)
			++seen;
		ASSERT_EQ(seen, wait_for) << "kill " << k << ": the loop stopped by itself";
		std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
		kill(child, SIGKILL);
		Exit(child);
		while(read(out, &c, 1) == 1)
			++seen;
		close(out);
		write_backs += seen;
		// Write-back i (from 0) fills the sector with 1 + i % 2: the image is the last one
		// that finished or, when the kill came after its rename, the one in progress.
		const eBytes now = ReadBytes("disks/game.trd");
		const eBytes& finished = whole[size_t(1 + (seen - 1) % 2)];
		const eBytes& next = whole[size_t(1 + seen % 2)];
		ASSERT_TRUE(now == finished || now == next) << "kill " << k << ": an image of " << now.size() << " bytes that is neither old nor new";
		(now == finished ? last_finished : in_progress) += 1;
		debris_after_kill += FolderContents("disks").size() > 1;
	}
	EXPECT_GE(write_backs, KILLS);
	int out = -1;
	const pid_t start = Spawn("start", &out);
	ASSERT_GT(start, 0);
	close(out);
	const int status = Exit(start);
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
	const auto left = FolderContents("disks");
	EXPECT_EQ(left.size(), 1u) << "the next start leaves only the image";
	EXPECT_EQ(left.count("game.trd"), 1u);
	std::printf("%d kills after %d write-backs: %d left the last finished image, %d the one in progress; %d left a "
				"temporary file, which the next write-back or start removed\n",
		KILLS, write_backs, last_finished, in_progress, debris_after_kill);
}
