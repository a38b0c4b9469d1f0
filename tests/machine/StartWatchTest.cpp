// The ROM device's start watch: with it on, a jump to address 0 with any ROM in is noted;
// interrupts through 0038h, a reset (a snapshot load makes one) and the TR-DOS switch are not.

#include <gtest/gtest.h>

#include <vector>

#include "board/Memory.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "z80/Z80.h"

namespace
{
// Runs `program` at 8000h for two frames, the watch on or off, in the ROM `start` leaves in.
struct eRun
{
	bool entered;
	int rom;
};
eRun RunWatched(void (eVazeze::*start)(), const std::vector<byte>& program, bool watch)
{
	eVazeze m;
	(m.*start)();
	eRom* rom = m.Device<eRom>(DEVICE_ROM);
	rom->WatchStart(watch);
	word at = 0x8000;
	for(byte b : program)
		m.Memory()->WriteByte(at++, b);
	m.CPU()->pc = 0x8000;
	m.Update();
	m.Update();
	return {rom->StartEntered(), rom->Page()};
}
} // namespace

TEST(StartWatch, AJumpToZeroIsNotedInEveryRomOnlyWhileWatched)
{
	const std::vector<byte> jump_to_0 = {0xF3, 0xC3, 0x00, 0x00}; // DI; JP 0
	const std::vector<byte> rst_0 = {0xF3, 0xC7};					 // DI; RST 0
	// EI; HALT in a loop: the interrupt runs through 0038h every frame.
	const std::vector<byte> interrupts = {0xED, 0x56, 0xFB, 0x76, 0x18, 0xFC};
	struct eCase
	{
		const char* name;
		void (eVazeze::*start)();
		std::vector<byte> program;
		bool entered;
	};
	const eCase cases[] = {
		{"JP 0, 128K editor", &eVazeze::ResetInto128kEditor, jump_to_0, true},
		{"JP 0, 48K BASIC", &eVazeze::ResetInto48kBasic, jump_to_0, true},
		{"RST 0, service ROM", &eVazeze::ResetIntoServiceMenu, rst_0, true},
		{"interrupts, 48K BASIC", &eVazeze::ResetInto48kBasic, interrupts, false},
		{"interrupts, 128K editor", &eVazeze::ResetInto128kEditor, interrupts, false},
	};
	for(const eCase& c : cases)
	{
		EXPECT_EQ(RunWatched(c.start, c.program, true).entered, c.entered) << c.name;
		EXPECT_FALSE(RunWatched(c.start, c.program, false).entered) << c.name << ", not watched";
	}
}

TEST(StartWatch, TheTrDosSwitchStillWorksAndAResetIsNoStart)
{
	eVazeze m;
	m.ResetInto48kBasic();
	eRom* rom = m.Device<eRom>(DEVICE_ROM);
	rom->WatchStart(true);
	// DI; JP 3D00h: the interface pages TR-DOS in at the fetch there.
	const byte call_trdos[] = {0xF3, 0xC3, 0x00, 0x3D};
	for(size_t i = 0; i < sizeof(call_trdos); ++i)
		m.Memory()->WriteByte(word(0x8000 + i), call_trdos[i]);
	m.CPU()->pc = 0x8000;
	m.CPU()->Step();
	m.CPU()->Step();
	m.CPU()->Step();
	EXPECT_EQ(rom->Page(), ROM_TRDOS);
	EXPECT_FALSE(rom->StartEntered());
	m.Reset();
	EXPECT_FALSE(rom->StartEntered()) << "a reset";
	m.CPU()->Step();
	EXPECT_TRUE(rom->StartEntered()) << "the fetch at 0 after it";
	rom->WatchStart(false);
	EXPECT_FALSE(rom->StartEntered()) << "forgotten with the watch";
}
