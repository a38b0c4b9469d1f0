#pragma once
// eDesktop: the root of the user interface. It turns the device's key events into what the
// controls expect: a press of the key already held is dropped (unless a modifier is held),
// the release of the held key arrives as key 0, and a held key repeats from Update, after
// 200 ms and then every 20 ms, checked once per frame:
//
//   desktop.OnKey('d', KEY_FLAG_DOWN);   // 'd' once
//   desktop.Update();                    // ... 'd' again when its time has come
//   desktop.OnKey('d', 0);               // key 0: released
//
// Time comes from a clock of microseconds, the wall clock unless a test sets its own.

#include "ui/Dialog.h"

namespace xUi
{
using eClock = long long (*)();

class eDesktop : public eDialog
{
public:
	bool OnKey(char key, unsigned int flags) override;
	void Update() override;

	// Replaces the clock of every desktop; null restores the wall clock.
	static void Clock(eClock clock);
	// The time of that clock, in microseconds.
	static long long Now();

	static constexpr double REPEAT_FIRST_MS = 200;
	static constexpr double REPEAT_NEXT_MS = 20;

private:
	bool repeat_first = false;
	char held_key = 0;
	unsigned int held_flags = 0;
	long long held_time = 0; // microseconds
};
} // namespace xUi
