// Whole machines through an SNA file and back: 48K BASIC running a program that draws and
// changes the border, and a 128K machine whose own code pages RAM and switches screens
// every frame. The check itself is ExpectSnaRoundTrip (RoundTrip.h).

#include <gtest/gtest.h>

#include <set>

#include "tests/snapshot/RoundTrip.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/ScreenText.h"

using namespace xTest;

namespace
{
testing::AssertionResult RunUntilText(xTools::eHeadless& h, const std::string& what, int limit)
{
	auto text = [&] { return xTools::ScreenTextJoined(h.Machine()); };
	if(h.RunUntil([&] { return text().find(what) != std::string::npos; }, limit))
		return testing::AssertionSuccess();
	return testing::AssertionFailure() << "no \"" << what << "\" after " << limit << " frames; screen:\n" << text();
}

// Typed in 48K BASIC's keyword mode (L LET, F FOR, B BORDER, Q PLOT, W DRAW, N NEXT, G GO TO);
// SYMBOL SHIFT gives = (L), TO (F), the comma (N), * (B) and + (K).
//   10 LET X=0 / 20 FOR I=0 TO 7 / 30 BORDER I / 40 PLOT X,I*20 / 50 DRAW 10,5 / 60 NEXT I
//   70 LET X=X+3 / 80 GO TO 20
const char program[] = "1,0,L,X,SYM+L,0,ENTER,"
					   "2,0,F,I,SYM+L,0,SYM+F,7,ENTER,"
					   "3,0,B,I,ENTER,"
					   "4,0,Q,X,SYM+N,I,SYM+B,2,0,ENTER,"
					   "5,0,W,1,0,SYM+N,5,ENTER,"
					   "6,0,N,I,ENTER,"
					   "7,0,L,X,SYM+L,X,SYM+K,3,ENTER,"
					   "8,0,G,2,0,ENTER";

std::set<byte> BordersOver(xTools::eHeadless& h, int frames)
{
	std::set<byte> seen;
	for(int f = 0; f < frames; ++f)
	{
		h.RunFrames(1);
		seen.insert(h.Machine().Device<eUla>(DEVICE_ULA)->Border());
	}
	return seen;
}
} // namespace

TEST(SnaRoundTrip, Basic48kProgram)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h(true);
	ASSERT_TRUE(RunUntilText(h, "1982 Sinclair Research Ltd", 200));
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 5) + ":" + program));
	ASSERT_TRUE(RunUntilText(h, "80 GO TO 20", 800));
	h.RunFrames(20);
	ASSERT_TRUE(h.Schedule(std::to_string(h.Frame() + 5) + ":R,ENTER"));
	// The program runs: the border takes several colours.
	EXPECT_GE(BordersOver(h, 120).size(), 4u);
	ExpectSnaRoundTrip(h);
}

namespace
{
// Runs at B000 in RAM page 2, with its IM 2 vector at B1FF and the handler (EI, RET) at B300.
// It pages the 48K ROM in (7FFD bit 4 turns the service ROM into TR-DOS, which running in
// RAM leaves for the 48K ROM), then every frame, with E counting frames: border = E AND 7;
// 7FFD = 0x10 + RAM page (E >> 3) AND 7 at C000 + shadow screen when E bit 6 is set; 32
// bytes of E into the normal screen at HL and 32 into the page at C000 at IX.
const byte code[] = {
	0xF3,			  // B000 DI
	0x31, 0x00, 0xB0,	  // B001 LD SP,B000
	0x3E, 0xB1,		  // B004 LD A,B1
	0xED, 0x47,		  // B006 LD I,A
	0xED, 0x5E,		  // B008 IM 2
	0x01, 0xFD, 0x7F,	  // B00A LD BC,7FFD
	0x3E, 0x10,		  // B00D LD A,10
	0xED, 0x79,		  // B00F OUT (C),A
	0x21, 0x00, 0x40,	  // B011 LD HL,4000
	0xDD, 0x21, 0x00, 0xC0, // B014 LD IX,C000
	0x1E, 0x00,		  // B018 LD E,0
	0xFB,			  // B01A EI
	0x76,			  // B01B loop: HALT
	0x1C,			  // B01C INC E
	0x7B,			  // B01D LD A,E
	0xE6, 0x07,		  // B01E AND 7
	0xD3, 0xFE,		  // B020 OUT (FE),A
	0x7B,			  // B022 LD A,E
	0x0F, 0x0F, 0x0F,	  // B023 RRCA x3
	0xE6, 0x0F,		  // B026 AND 0F
	0xF6, 0x10,		  // B028 OR 10
	0x01, 0xFD, 0x7F,	  // B02A LD BC,7FFD
	0xED, 0x79,		  // B02D OUT (C),A
	0x06, 0x20,		  // B02F LD B,32
	0x73,			  // B031 fill: LD (HL),E
	0x23,			  // B032 INC HL
	0xDD, 0x73, 0x00,	  // B033 LD (IX+0),E
	0xDD, 0x23,		  // B036 INC IX
	0x10, 0xF7,		  // B038 DJNZ fill
	0x7C,			  // B03A LD A,H
	0xFE, 0x58,		  // B03B CP 58
	0x20, 0x07,		  // B03D JR NZ,next
	0x21, 0x00, 0x40,	  // B03F LD HL,4000
	0xDD, 0x21, 0x00, 0xC0, // B042 LD IX,C000
	0x18, 0xD3,		  // B046 next: JR loop
};
constexpr int CODE_OFFSET = 0x3000; // B000 in RAM page 2

struct ePagingCase
{
	const char* name;
	byte frame; // the value of E when the machine is stored
};
void PrintTo(const ePagingCase& c, std::ostream* os)
{
	*os << c.name;
}
class SnaRoundTrip128 : public testing::TestWithParam<ePagingCase>
{
};
} // namespace

TEST_P(SnaRoundTrip128, OwnCodePagingEveryFrame)
{
	ZORVEXA_ROM_ROOT(root, eRomSet::Shared);
	xTools::eHeadless h;
	h.RunFrames(2);
	eVazeze& m = h.Machine();
	byte* page2 = m.Memory()->PagePtr(RAM_0 + 2);
	std::memcpy(page2 + CODE_OFFSET, code, sizeof(code));
	page2[0x31FF] = 0x00; // the vector at B1FF: B300
	page2[0x3200] = 0xB3;
	page2[0x3300] = 0xFB; // EI
	page2[0x3301] = 0xC9; // RET
	// Flashing attributes on both screens: the pictures depend on the flash phase too.
	for(int screen : {RAM_5, RAM_7})
	{
		for(int a = 0; a < 768; ++a)
			m.Memory()->PagePtr(screen)[6144 + a] = a & 1 ? 0x87 : 0x38;
	}
	xZ80::eZ80& cpu = *m.CPU();
	cpu.pc = 0xB000;
	cpu.iff1 = cpu.iff2 = 0;
	cpu.halted = 0;
	const byte target = GetParam().frame;
	ASSERT_TRUE(h.RunUntil([&] { return cpu.e == target; }, 400));
	EXPECT_EQ(m.Device<eRom>(DEVICE_ROM)->Page(), ROM_48);
	EXPECT_EQ(m.Memory()->Page(3), RAM_0 + ((target >> 3) & 7));
	EXPECT_EQ(m.Device<eUla>(DEVICE_ULA)->ScreenPage(), target & 0x40 ? RAM_7 : RAM_5);
	ExpectSnaRoundTrip(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnaRoundTrip128,
	testing::Values(ePagingCase{"page3_normal_screen", 27}, ePagingCase{"page5_shadow_screen", 107},
		ePagingCase{"page2_shadow_screen", 84}),
	[](const testing::TestParamInfo<ePagingCase>& info) { return info.param.name; });
