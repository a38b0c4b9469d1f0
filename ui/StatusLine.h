#pragma once
// eStatusLine: the line of text at the bottom of the user-interface layer that tells the
// user what happened and what is going on. A new message (base/Report.h) is shown for
// MESSAGE_US, an error for ERROR_US (long enough to read its reason), over whatever lasting
// state its owner has set; the state (such as "paused", or a tape's progress with a bar) is
// shown for as long as the owner keeps it. A text may hold several lines separated by '\n':
// they grow upwards from the bottom. A line longer than the screen is wrapped at its
// spaces (a long path right at the edge), so the whole reason can be read; a text that
// needs more than MAX_LINES rows keeps its last ones, where a reason ends.
//
//   status.State("paused");
//   status.State("tape 3/12  40%", 400);  // with a bar filled to 400 per mille
//   status.State("");                     // nothing lasting: hidden when no message is due
//
// Only what changed is redrawn; the line clears its area when it hides and when it is
// destroyed, so it never leaves anything behind in the layer. Time comes from the desktop's clock.

#include <string>

#include "ui/Control.h"

namespace xUi
{
class eStatusLine : public eControl
{
public:
	static constexpr long long MESSAGE_US = 2000000;
	static constexpr long long ERROR_US = 5000000;
	static constexpr int MAX_LINES = 8;
	static constexpr int NO_PROGRESS = -1;

	// Messages posted before the line exists are not shown: its owner sums them up.
	eStatusLine();
	// Takes what it shows off the layer, as a dialog does.
	~eStatusLine() override;

	// The lasting state; `per_mille` (0-1000) adds a progress bar under the text.
	void State(const char* text, int per_mille = NO_PROGRESS);
	void Update() override;
	bool OnKey(char, unsigned int) override { return false; }

	// Whether anything is on the layer now (as of the last Update).
	bool Visible() const { return !drawn_text.empty(); }
	const std::string& Shown() const { return drawn_text; }

private:
	// What is due now: a fresh message, else the state.
	const char* Due(int* per_mille, bool* error);
	void Draw(const std::string& text, int per_mille, bool error);
	void Clear();

	std::string state_text;
	int state_progress = NO_PROGRESS;
	unsigned message_serial = 0;
	long long message_until = 0;
	bool message_due = false; // the last message may still be shown
	std::string drawn_text;
	int drawn_progress = NO_PROGRESS;
	bool drawn_error = false;
	eRect drawn_area;
};
} // namespace xUi
