#pragma once
// eXSession: the built program on a virtual X display, driven as a user holds the device.
// Start brings up Xvfb with a 400 x 240 x 16 screen mirrored into an XWD file; Run starts
// the program in a working directory with extra environment variables (its output goes to
// a log file there); the key operations send X key events by keysym name ("Escape",
// "Control_L", "Down", ...) to the program's window through xdotool; Grab reads the screen
// back; WaitExit collects the exit status. The destructor kills whatever still runs and
// removes the frame-buffer folder.
//
//   xTest::eXSession x;
//   ASSERT_TRUE(x.Start());
//   ASSERT_TRUE(x.Run(ZORVEXA_PROGRAM, root.Dir(), {"SDL_AUDIODRIVER=dummy"}));
//   x.Tap("Escape");
//   x.WaitFor([&](const xTest::eFrame& f) { return ...; }, 10s);
//
// A key that makes the program end counts as delivered. Every wait is bounded: a key that cannot be delivered, or a program that hangs, makes the
// operation fail instead of blocking the test.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/window/Frame.h"

// Skips the test in a cross-build: its program is built for another processor and runs
// only under an emulator, too slowly for tests that measure real time.
#define ZORVEXA_REQUIRE_NATIVE_PROGRAM()                                                           \
	if(*ZORVEXA_TARGET_EMULATOR)                                                                   \
	GTEST_SKIP() << "the window tests need a native build; this build's program runs under "      \
				 << ZORVEXA_TARGET_EMULATOR

namespace xTest
{
class eXSession
{
public:
	eXSession() = default;
	~eXSession();
	eXSession(const eXSession&) = delete;
	eXSession& operator=(const eXSession&) = delete;

	// Empty when Xvfb and xdotool are installed; otherwise which is missing.
	static std::string Missing();

	// Starts the X server; false when it did not come up.
	bool Start();
	// Starts `program` in `dir` on the display with `env` added ("NAME=value").
	bool Run(const std::string& program, const std::string& dir, const std::vector<std::string>& env = {});
	// The program's exit status once it has ended (128 + signal when killed), -1 while it
	// still runs after `timeout` or before it was started.
	int WaitExit(std::chrono::milliseconds timeout);
	bool Running();
	// The program's process while it runs, else -1.
	pid_t Pid() const { return program; }
	// What the program printed so far.
	std::string Log() const;

	// Presses `key`, holds it for `hold` and releases it, `times` times.
	bool Tap(const std::string& key, int times = 1, std::chrono::milliseconds hold = HOLD);
	// Holds all `keys` down together (pressed in order) for `hold`, then releases them.
	bool Chord(const std::vector<std::string>& keys, std::chrono::milliseconds hold = HOLD);
	// Presses the keys in order and leaves them down.
	bool Press(const std::vector<std::string>& keys);
	// Lets keys go on the display, with or without a program: the release of a key that
	// ended the program has no window to go to and would leave the key down for the next.
	bool Release(const std::vector<std::string>& keys);

	bool Grab(eFrame* frame) const;
	// Grabs the screen until `done(frame)` holds or `timeout` passes; the last frame read
	// stays in `*last` when given.
	template<class Fn> bool WaitFor(Fn done, std::chrono::milliseconds timeout, eFrame* last = nullptr)
	{
		const auto end = std::chrono::steady_clock::now() + timeout;
		eFrame f;
		bool ok = false;
		do
		{
			ok = Grab(&f) && done(f);
			if(!ok)
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
		} while(!ok && std::chrono::steady_clock::now() < end);
		if(last)
			*last = f;
		return ok;
	}
	// Grabs the screen until two grabs in a row read the same: a picture drawn over several
	// frames has been finished. The steady frame stays in `*steady`.
	bool WaitSteady(eFrame* steady, std::chrono::milliseconds timeout)
	{
		eFrame previous;
		return WaitFor([&](const eFrame& f) { return std::exchange(previous, f).pixels == f.pixels; }, timeout, steady);
	}

	const std::string& Display() const { return display; }

	// Short enough that the interface's key repeat (after 200 ms) never starts, long
	// enough that press and release reach the program in different loop steps.
	static constexpr std::chrono::milliseconds HOLD{60};

private:
	bool Xdotool(const std::vector<std::string>& actions);

	pid_t xvfb = -1, program = -1;
	int exit_status = -1; // of the last program run, once it has ended
	std::string fbdir, display, log;
};
} // namespace xTest
