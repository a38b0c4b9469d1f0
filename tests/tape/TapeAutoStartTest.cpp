// The "auto" tape start on a tape built here whose program runs only in 48K BASIC: it pages
// RAM 1 in through port 7FFD and, when the paging works (an unlocked 128), jumps to 0 as a
// 48K game that has loaded over the 128K editor's workspace ends. Under "auto" the start
// falls back to 48K BASIC with the paging locked, says so and remembers the game; the next
// open starts it in 48K BASIC at once. "128k" and "48k" keep their one way.

#include <gtest/gtest.h>

#include <string>

#include "base/Report.h"
#include "board/Ram.h"
#include "board/Ula.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "platform/VazezeHandler.h"
#include "tests/support/OptionValue.h"
#include "tests/support/RomRoot.h"
#include "tests/tape/ImageBuilder.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

using namespace xTest;

namespace
{
constexpr word CODE_AT = 0x8000;
constexpr word RUNS_AT = CODE_AT + 33; // the JR $ the program ends in when it runs

const eBytes code = {
	0xF3,			  // DI
	0x01, 0xFD, 0x7F, // LD BC,7FFDh
	0x3E, 0x11,		  // LD A,11h        48K BASIC, RAM 1 at C000
	0xED, 0x79,		  // OUT (C),A
	0x21, 0x00, 0xC0, // LD HL,C000h
	0x36, 0x55,		  // LD (HL),55h
	0x3E, 0x10,		  // LD A,10h        RAM 0 at C000
	0xED, 0x79,		  // OUT (C),A
	0x36, 0xAA,		  // LD (HL),0AAh
	0x3E, 0x11,		  // LD A,11h
	0xED, 0x79,		  // OUT (C),A
	0x7E,			  // LD A,(HL)       55h where the paging works, 0AAh under the lock
	0xFE, 0x55,		  // CP 55h
	0xCA, 0x00, 0x00, // JP Z,0          the load "fails" on an unlocked 128
	0x3E, 0x02,		  // LD A,2
	0xD3, 0xFE,		  // OUT (FEh),A     red border
	0x18, 0xFE,		  // JR $
};

eBytes Header(byte type, const char* name, word length, word param1, word param2)
{
	eBytes h{type};
	std::string padded = std::string(name) + "          ";
	h.insert(h.end(), padded.begin(), padded.begin() + 10);
	PutLE(h, length, 2);
	PutLE(h, param1, 2);
	PutLE(h, param2, 2);
	return h;
}

// 10 LOAD "" CODE : RANDOMIZE USR 32768, started at line 10; the code; and a block that
// nothing reads, so the tape still plays when the program has run.
std::string LockCheckTap()
{
	eBytes line = {0xEF, '"', '"', 0xAF, ':', 0xF9, 0xC0, '3', '2', '7', '6', '8', 0x0E, 0, 0, 0x00, 0x80, 0, 0x0D};
	eBytes basic = {0x00, 10};
	PutLE(basic, line.size(), 2);
	Append(basic, line);
	eBytes tap;
	Append(tap, TapEntry(RomBlock(0x00, Header(0, "lockcheck", word(basic.size()), 10, word(basic.size())))));
	Append(tap, TapEntry(RomBlock(0xFF, basic)));
	Append(tap, TapEntry(RomBlock(0x00, Header(3, "lockcode", word(code.size()), CODE_AT, CODE_AT))));
	Append(tap, TapEntry(RomBlock(0xFF, code)));
	Append(tap, TapEntry(RomBlock(0xFF, Noise(4000, 7))));
	return std::string(tap.begin(), tap.end());
}

struct eOutcome
{
	bool runs = false;	// the program reached its loop, the paging locked
	bool said = false;	// the status line said "48K start: lockcheck"
	bool remembered = false;
};

eOutcome Open(xTools::eHeadless& h, const std::string& tap)
{
	eOutcome o;
	EXPECT_TRUE(h.Handler().OpenFile("games/lockcheck.tap", tap.data(), tap.size()));
	eVazeze& m = h.Machine();
	o.runs = h.RunUntil([&] { return m.CPU()->pc == RUNS_AT && m.Device<eUla>(DEVICE_ULA)->Border() == 2; }, 3000) &&
			 m.Device<eRam>(DEVICE_RAM)->Locked();
	o.said = std::string(LastReport().text) == "48K start: lockcheck";
	o.remembered = std::string(xOptions::eOptionB::Find("tapes in 48k")->Value()) == "lockcheck";
	return o;
}
} // namespace

TEST(TapeAutoStart, A48kProgramThatFailsThe128kWayFallsBackAndIsRemembered)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	ASSERT_EQ(xPlatform::OpTapeStart(), xPlatform::TAPE_START_AUTO) << "the default";
	const std::string tap = LockCheckTap();
	struct eCase
	{
		const char* way;
		bool runs, said, remembered;
	};
	const eCase cases[] = {
		{"auto", true, true, true},
		{"128k", false, false, false},
		{"48k", true, false, false},
	};
	for(const eCase& c : cases)
	{
		eOptionValue start("tape start", c.way);
		eOptionValue remembered("tapes in 48k", "");
		xTools::eHeadless h;
		const eOutcome o = Open(h, tap);
		EXPECT_EQ(o.runs, c.runs) << c.way;
		EXPECT_EQ(o.said, c.said) << c.way;
		EXPECT_EQ(o.remembered, c.remembered) << c.way;
	}
}

TEST(TapeAutoStart, ARememberedGameStartsIn48kAtOnce)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string tap = LockCheckTap();
	for(const char* kept : {"", "other,lockcheck", "lockcheck%20"})
	{
		eOptionValue remembered("tapes in 48k", kept);
		xTools::eHeadless h;
		ASSERT_TRUE(h.Handler().OpenFile("lockcheck.tap", tap.data(), tap.size()));
		h.RunFrames(50); // reset, and the start's way taken
		const bool in_48k = std::string(kept) == "other,lockcheck";
		EXPECT_EQ(h.Machine().Device<eRam>(DEVICE_RAM)->Locked(), in_48k) << kept;
		const eOutcome o = Open(h, tap);
		EXPECT_TRUE(o.runs) << kept;
		EXPECT_EQ(o.said, !in_48k) << kept << ": the fall back only when not remembered";
	}
}

// A snapshot opened while the 128K load is watched resets the machine and stops the tape:
// the snapshot runs, the start neither falls back nor remembers anything.
TEST(TapeAutoStart, ASnapshotOpenedDuringTheWatchEndsIt)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	const std::string tap = LockCheckTap();
	eOptionValue remembered("tapes in 48k", "");
	xTools::eHeadless h;
	ASSERT_TRUE(h.Handler().OpenFile("lockcheck.tap", tap.data(), tap.size()));
	h.RunFrames(130);
	ASSERT_NE(h.Handler().Macro(), nullptr) << "watching while the tape plays";
	// A 48K snapshot of DI; JR $ at 8000h (the file holds 4000h-FFFFh after 27 bytes).
	std::string sna(49179, '\0');
	auto at = [&](word address) -> char& { return sna[27 + address - 0x4000]; };
	sna[23] = 0x00, sna[24] = char(0xC0); // SP C000h, where PC 8000h waits
	at(0xC001) = char(0x80);
	at(0x8000) = char(0xF3), at(0x8001) = 0x18, at(0x8002) = char(0xFE);
	ASSERT_TRUE(h.Handler().OpenFile("state.sna", sna.data(), sna.size()));
	h.RunFrames(100);
	EXPECT_EQ(h.Handler().Macro(), nullptr);
	EXPECT_EQ(h.Machine().CPU()->pc, 0x8001);
	EXPECT_STREQ(xOptions::eOptionB::Find("tapes in 48k")->Value(), "");
	EXPECT_STRNE(LastReport().text, "48K start: lockcheck");
}
