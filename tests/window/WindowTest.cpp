// The built program under a virtual X server: it opens its 400 x 240 window, shows the
// service ROM's boot menu centred between two 40-pixel bands, stores a screenshot when
// LSHIFT and SPACE are held together, and quits with status 0 when RETURN and ESCAPE are
// held together. Xvfb writes its frame buffer to a file (XWD), which
// the test reads back; xdotool presses the keys.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/VazezeHandler.h"
#include "platform/Video.h"
#include "tests/support/RomRoot.h"
#include "tests/support/TestData.h"
#include "tools/runner/Headless.h"
#include "tools/runner/ScreenText.h"

namespace
{
using namespace std::chrono_literals;

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env = {}, int out_fd = -1)
{
	const pid_t pid = fork();
	if(pid == 0)
	{
		for(const std::string& e : env)
			putenv(const_cast<char*>(e.c_str()));
		if(out_fd >= 0)
			dup2(out_fd, 3);
		std::vector<char*> argv;
		for(const std::string& a : args)
			argv.push_back(const_cast<char*>(a.c_str()));
		argv.push_back(nullptr);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	return pid;
}

bool Have(const char* program)
{
	return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits for a child; -1 when it is still running after `timeout`.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
	const auto end = std::chrono::steady_clock::now() + timeout;
	while(std::chrono::steady_clock::now() < end)
	{
		int status = 0;
		if(waitpid(pid, &status, WNOHANG) == pid)
			return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		std::this_thread::sleep_for(20ms);
	}
	return -1;
}

// The 16-bit frame buffer of an XWD file.
struct eXwd
{
	int width = 0, height = 0, bpp = 0, bytes_per_line = 0;
	std::string data;
	size_t pixels = 0;
	word At(int x, int y) const
	{
		const size_t o = pixels + size_t(y) * bytes_per_line + size_t(x) * 2;
		return word(byte(data[o]) | byte(data[o + 1]) << 8);
	}
};

bool ReadXwd(const std::string& file, eXwd* x)
{
	if(!xTest::ReadFile(file, &x->data) || x->data.size() < 100)
		return false;
	const auto field = [&](int i) {
		const byte* p = reinterpret_cast<const byte*>(x->data.data()) + i * 4;
		return int(dword(p[0]) << 24 | dword(p[1]) << 16 | dword(p[2]) << 8 | p[3]);
	};
	const int header = field(0), width = field(4), height = field(5), bpp = field(11), bpl = field(12);
	const int ncolors = field(19);
	x->width = width;
	x->height = height;
	x->bpp = bpp;
	x->bytes_per_line = bpl;
	x->pixels = size_t(header) + size_t(ncolors) * 12;
	return x->pixels + size_t(bpl) * height <= x->data.size();
}

class Window : public testing::Test
{
protected:
	void TearDown() override
	{
		for(pid_t p : {program, xvfb})
		{
			if(p > 0)
			{
				kill(p, SIGKILL);
				waitpid(p, nullptr, 0);
			}
		}
		if(!fbdir.empty())
			std::system(("rm -rf '" + fbdir + "'").c_str());
	}
	// Starts Xvfb with a 400 x 240 x 16 screen mirrored into a file; returns the display.
	std::string StartX()
	{
		char tmpl[] = "/tmp/zorvexa-x-XXXXXX";
		fbdir = mkdtemp(tmpl);
		int fds[2];
		if(pipe(fds) != 0)
			return "";
		xvfb = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "400x240x16", "-fbdir", fbdir, "-nolisten", "tcp"},
			{}, fds[1]);
		close(fds[1]);
		char buf[16] = {};
		const ssize_t n = read(fds[0], buf, sizeof(buf) - 1);
		close(fds[0]);
		return n > 0 ? std::string(":") + std::string(buf, size_t(n)).substr(0, std::string(buf).find('\n')) : "";
	}
	pid_t xvfb = -1, program = -1;
	std::string fbdir;
};
} // namespace

TEST_F(Window, ProgramShowsTheBootMenuCentredAndQuitsWithReturnEscape)
{
	ASSERT_TRUE(Have("Xvfb")) << "Xvfb is missing (Debian package xvfb): the set-up installs it";
	ASSERT_TRUE(Have("xdotool")) << "xdotool is missing (Debian package xdotool): the set-up installs it";
	ZORVEXA_ROM_ROOT(root, xTest::eRomSet::Shared);

	// What the picture must be: the same ROMs in the headless machine after the menu is up.
	std::vector<word> expected(320 * 240);
	{
		xTools::eHeadless h;
		h.RunFrames(50);
		xPlatform::ConvertScreen(h.Handler().ScreenData(), nullptr, expected.data(), 320 * 2);
	}

	const std::string display = StartX();
	ASSERT_FALSE(display.empty());
	program = Spawn({ZORVEXA_PROGRAM}, {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"});
	std::this_thread::sleep_for(2500ms);
	ASSERT_EQ(WaitExit(program, 1ms), -1) << "the program ended early";

	eXwd shot;
	ASSERT_TRUE(ReadXwd(fbdir + "/Xvfb_screen0", &shot));
	ASSERT_EQ(shot.width, 400);
	ASSERT_EQ(shot.height, 240);
	ASSERT_EQ(shot.bpp, 16);
	int mismatches = 0;
	for(int y = 0; y < 240; ++y)
	{
		for(int x = 0; x < 320; ++x)
			mismatches += shot.At(40 + x, y) != expected[y * 320 + x];
		for(int x : {0, 39, 360, 399})
			EXPECT_EQ(shot.At(x, y), 0) << "band pixel " << x << "," << y;
	}
	EXPECT_EQ(mismatches, 0);

	// The screenshot combination: LSHIFT and SPACE held together.
	const std::string dx = "DISPLAY=" + display;
	pid_t shot_keys = Spawn({"xdotool", "search", "--sync", "--name", "Zorvexa", "windowfocus", "--sync", "keydown",
								"Shift_L", "keydown", "space", "sleep", "0.3", "keyup", "space", "keyup", "Shift_L"},
		{dx});
	EXPECT_EQ(WaitExit(shot_keys, 10s), 0);
	const std::string picture = root.Dir() + "/zorvexa-001.png";
	std::string png;
	for(int i = 0; i < 50 && !xTest::ReadFile(picture, &png); ++i)
		std::this_thread::sleep_for(100ms);
	EXPECT_EQ(png.substr(1, 3), "PNG") << "no screenshot at " << picture;

	pid_t keys = Spawn({"xdotool", "search", "--sync", "--name", "Zorvexa", "windowfocus", "--sync", "keydown",
						   "Return", "keydown", "Escape"},
		{dx});
	EXPECT_EQ(WaitExit(keys, 10s), 0);
	EXPECT_EQ(WaitExit(program, 10s), 0) << "the program did not quit with status 0";
	program = -1;
}
