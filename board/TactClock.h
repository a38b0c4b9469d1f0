#pragma once
// eTactClock: the machine's count of the T-states of all completed frames, never reset. A
// device that measures time across frames (the tape recorder, the floppy controller) is
// given the clock when it is built and adds the frame-relative tact of each access to T():
//
//   const std::uint64_t now = clock->T() + std::uint64_t(std::int64_t(tact));
//
// The machine alone moves it on, by a frame at the end of each.

#include <cstdint>

class eTactClock
{
public:
	std::uint64_t T() const { return t; }
	void Advance(int tacts) { t += std::uint64_t(tacts); }

private:
	std::uint64_t t = 0;
};
