#pragma once
// eWindowFixture: what every test of the real program starts from: a native build, Xvfb and
// xdotool installed, a working folder with the shared ROMs, the options in the menu's order
// (as the program's start-up sorts them), the boot menu's picture as the headless machine
// shows it, and a started X server in `x`. A failed test prints what the program said.
//
// OpenProgram stores a small Z80 program as a snapshot and opens it through the menu's file
// browser in a program started with the given options and environment, the way a user
// would; the tests of sound and the real-time benchmark play their programs that way. The
// program is the build's own, or the one that ZORVEXA_PROGRAM names (to compare builds).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Types.h"
#include "tests/support/RomRoot.h"
#include "tests/window/Frame.h"
#include "tests/window/XSession.h"

namespace xTest
{
class eWindowFixture : public testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	// Stores `code` at 8000h as a snapshot at `path` that starts it with interrupts off.
	void MakeSnapshot(const std::string& path, const std::vector<byte>& code);
	// Starts the program with `options` and `env` and opens the snapshot of `code` through
	// the browser; returns once the program's border (`border`, as the display shows it)
	// is up with the browser closed.
	void OpenProgram(const std::vector<byte>& code, const std::vector<std::pair<std::string, std::string>>& options,
		const std::vector<std::string>& env, word border);

	std::unique_ptr<eRomRoot> root;
	ePicture boot;
	eXSession x;
};
} // namespace xTest
