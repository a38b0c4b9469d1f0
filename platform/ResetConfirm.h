#pragma once
// eResetConfirm: a reset asked for by a tap of a button, which a slip must not cause. The
// first tap only asks; a second tap within WINDOW_US confirms; any other button, or the
// time running out, forgets the question.
//
//   if(confirm.Tap(now)) reset(); else say("TAB again to reset");
//   ...another button goes down: confirm.Cancel();

namespace xPlatform
{
class eResetConfirm
{
public:
	static constexpr long long WINDOW_US = 2000000;

	// True when this tap confirms the one before; false when it asks.
	bool Tap(long long now_us)
	{
		const bool confirms = asked && now_us - asked_at <= WINDOW_US;
		asked = !confirms;
		asked_at = now_us;
		return confirms;
	}
	void Cancel() { asked = false; }

private:
	bool asked = false;
	long long asked_at = 0;
};
} // namespace xPlatform
