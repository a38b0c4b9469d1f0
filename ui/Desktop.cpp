/*
 * Turns raw key events into presses, releases and timed repeats for the dialog code. OnKey records
 * the key, its flags and the time. Update compares that record with the clock and sends the key
 * again when due.
 */
#include "ui/Desktop.h"

#include <sys/time.h>

#include "base/KeyFlags.h"

namespace xUi
{
namespace
{
long long WallClock()
{
	timeval tv;
	gettimeofday(&tv, nullptr);
	return (long long)tv.tv_sec * 1000000 + tv.tv_usec;
}

eClock clock_now = WallClock;
} // namespace

void eDesktop::Clock(eClock clock)
{
	clock_now = clock ? clock : WallClock;
}

long long eDesktop::Now()
{
	return clock_now();
}

bool eDesktop::OnKey(char key, unsigned int flags)
{
	using namespace xPlatform;
	if(!(flags & KEY_FLAG_DOWN))
	{
		// Letting go of an earlier key while a newer one is held must not stop the newer one.
		if(key != held_key)
			return false;
		key = 0;
	}
	else if(!(flags & (KEY_FLAG_SHIFT | KEY_FLAG_ALT)) && key == held_key)
		return false;
	held_key = key;
	held_flags = flags;
	repeat_first = true;
	held_time = clock_now();
	return eDialog::OnKey(key, flags);
}

void eDesktop::Update()
{
	if(held_key)
	{
		const long long now = clock_now();
		const double ms = (now - held_time) / 1000.0;
		if(ms > (repeat_first ? REPEAT_FIRST_MS : REPEAT_NEXT_MS))
		{
			repeat_first = false;
			// Counting from now, not from the due time, gives a late frame one repeat instead of a
			// burst.
			held_time = now;
			eDialog::OnKey(held_key, held_flags);
		}
	}
	eDialog::Update();
}
} // namespace xUi
