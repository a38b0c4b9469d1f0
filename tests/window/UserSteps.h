#pragma once
// The steps a user takes through the program's interface, each checked on the screen
// before the next one: a picture (or parts of it) shown, a line or key highlighted, the
// highlight moved by one key press at a time. Each step waits for at most `timeout` and
// returns a failure that says what the screen showed instead. WriteOptions prepares the
// options file that the program reads at start.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "tests/window/UiLayout.h"
#include "tools/runner/Headless.h"
#include "tests/window/XSession.h"

namespace xTest
{
using eMs = std::chrono::milliseconds;

// Opens the TAP image `tap` (auto-play) on the headless machine and runs it to its loading
// screen: the picture loaded, the tape ended (fast loading keeps the tape's pauses, so the
// last block and its border stripes end some frames later) and the loader waiting in its
// PAUSE 0.
testing::AssertionResult RunToLoadingScreen(xTools::eHeadless& h, const std::string& tap);

// The parts of the picture that the menu leaves uncovered.
inline std::vector<xUi::eRect> BesideMenu()
{
	const xUi::eRect menu = MenuArea();
	return {{menu.right, 0, ePicture::WIDTH, ePicture::HEIGHT}, {0, menu.bottom, menu.right, ePicture::HEIGHT}};
}

// Waits until the areas of the screen's picture equal those of `expected`.
testing::AssertionResult ShowsPicture(
	eXSession& x, const ePicture& expected, eMs timeout, const std::vector<xUi::eRect>& areas = {ePicture::ALL});
// Waits until area `index` of `areas` is the one highlighted in `colour` (-1: none is).
testing::AssertionResult Highlights(
	eXSession& x, const std::vector<xUi::eRect>& areas, word colour, int index, eMs timeout);
// Taps `key` once and waits for the highlight to reach `index`.
testing::AssertionResult Step(
	eXSession& x, const std::string& key, const std::vector<xUi::eRect>& areas, word colour, int index);
// Moves the menu's focus from line `from` to line `to`, one Up or Down at a time.
testing::AssertionResult MoveMenuFocus(eXSession& x, int from, int to);

// Writes zorvexa.xml into `dir` with the given elements (option names with '_').
void WriteOptions(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& options);
} // namespace xTest
