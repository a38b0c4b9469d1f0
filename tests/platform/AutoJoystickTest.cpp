// The "auto" joystick: cursor keys until the running program reads the Kempston port, then
// Kempston until a reset or an open; the boot menu's own reads end with it; a release goes
// where its press went.

#include <gtest/gtest.h>

#include <memory>

#include "board/Memory.h"
#include "machine/Vazeze.h"
#include "platform/AutoJoystick.h"
#include "platform/Handler.h"
#include "tests/platform/ShellFixture.h"
#include "tests/support/RomRoot.h"
#include "tools/runner/Headless.h"
#include "z80/Z80.h"

using namespace xPlatform;

namespace
{
class AutoJoystick : public eShellFixture
{
protected:
	void SetUp() override { Start(0); }
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
		{
			joystick.BeforeFrame(h->Machine());
			h->RunFrames(1);
			joystick.AfterFrame(h->Machine());
		}
	}
	// A program that reads the joystick for ever: IN A,(1Fh); JR $-2, run from 8000h.
	void RunJoystickReader()
	{
		eMemory& m = *h->Machine().Memory();
		const byte code[] = {0xDB, 0x1F, 0x18, 0xFC};
		for(word i = 0; i < sizeof(code); ++i)
			m.WriteByte(word(0x8000 + i), code[i]);
		h->Machine().CPU()->pc = 0x8000;
	}
	dword Mode(char key, bool down)
	{
		const dword flags = joystick.Resolve(key, KEY_FLAG_JOY_AUTO | (down ? dword(KEY_FLAG_DOWN) : 0));
		return flags & (KEY_FLAG_KEMPSTON | KEY_FLAG_CURSOR | KEY_FLAG_JOY_AUTO);
	}

	eAutoJoystick joystick;
};
} // namespace

TEST_F(AutoJoystick, CursorKeysUntilTheProgramReadsTheKempstonPort)
{
	Frames(20);
	EXPECT_TRUE(joystick.Kempston()) << "the boot menu reads the joystick and walks with it";
	h->Machine().ResetInto48kBasic();
	Frames(100);
	EXPECT_FALSE(joystick.Kempston()) << "the system the boot menu starts begins in cursor keys";
	EXPECT_EQ(Mode('u', true), dword(KEY_FLAG_CURSOR));
	EXPECT_EQ(Mode('u', false), dword(KEY_FLAG_CURSOR));
	RunJoystickReader();
	Frames(1);
	EXPECT_TRUE(joystick.Kempston());
	EXPECT_EQ(Mode('f', true), dword(KEY_FLAG_KEMPSTON));
	EXPECT_EQ(Mode('f', false), dword(KEY_FLAG_KEMPSTON));
	joystick.Reset();
	EXPECT_EQ(Mode('d', true), dword(KEY_FLAG_CURSOR));
}

TEST_F(AutoJoystick, AReleaseGoesWhereItsPressWent)
{
	h->Machine().ResetInto48kBasic();
	Frames(100);
	EXPECT_EQ(Mode('l', true), dword(KEY_FLAG_CURSOR));
	RunJoystickReader();
	Frames(1);
	EXPECT_EQ(Mode('r', true), dword(KEY_FLAG_KEMPSTON));
	EXPECT_EQ(Mode('l', false), dword(KEY_FLAG_CURSOR)) << "left went down as a cursor key";
	EXPECT_EQ(Mode('r', false), dword(KEY_FLAG_KEMPSTON));
	EXPECT_EQ(joystick.Resolve('1', KEY_FLAG_QAOP | KEY_FLAG_DOWN), dword(KEY_FLAG_QAOP | KEY_FLAG_DOWN))
		<< "another mode passes unchanged";
}
