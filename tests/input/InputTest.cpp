// Keyboard matrix, Kempston joystick and Kempston mouse, read through the device table's ports.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/Devices.h"
#include "machine/KempstonJoy.h"
#include "machine/KempstonMouse.h"
#include "machine/KeyboardMatrix.h"

namespace
{
// The three input devices on a device table, in the machine's slots.
struct eInputRig
{
	eInputRig()
	{
		keyboard = new eKeyboard;
		joy = new eKempstonJoy;
		mouse = new eKempstonMouse;
		devices._Add(DEVICE_KEYBOARD, keyboard);
		devices._Add(DEVICE_KEMPSTON_JOY, joy);
		devices._Add(DEVICE_KEMPSTON_MOUSE, mouse);
		devices.Init();
	}
	byte In(word port) { return devices.In(port, 1234); }
	void Key(char key, bool down, bool shift = false, bool alt = false)
	{
		keyboard->OnKey(key, down, shift, false, alt);
	}

	eDevices devices;
	eKeyboard* keyboard;
	eKempstonJoy* joy;
	eKempstonMouse* mouse;
};

// The Spectrum's keyboard: half-row r (read with A(8 + r) low), keys from bit 0 up.
const char* const half_rows[8] = {"cZXCV", "ASDFG", "QWERT", "12345", "09876", "POIUY", "eLKJH", " sMNB"};
word HalfRowPort(int r)
{
	return word(((~(1 << r) & 0xFF) << 8) | 0xFE);
}
} // namespace

// Every key, pressed alone, shows in its own half-row only, and in port 00FE.
TEST(Keyboard, EveryKeyReadsInItsHalfRow)
{
	for(int r = 0; r < 8; ++r)
	{
		for(int bit = 0; bit < 5; ++bit)
		{
			const char key = half_rows[r][bit];
			eInputRig rig;
			// The shift keys follow the flags: press them through the flags as the handler does.
			rig.Key(key, true, key == 'c', key == 's');
			const byte pressed = byte(0xBF & ~(1 << bit));
			for(int other = 0; other < 8; ++other)
				EXPECT_EQ(rig.In(HalfRowPort(other)), other == r ? pressed : 0xBF)
					<< "key '" << key << "' port " << std::hex << HalfRowPort(other);
			EXPECT_EQ(rig.In(0x00FE), pressed) << "key '" << key << "'";
			rig.Key(key, false);
			EXPECT_EQ(rig.In(0x00FE), 0xBF) << "key '" << key << "' released";
		}
	}
}

TEST(Keyboard, LetterAOnItsPortAndOnAllHalfRowsAtOnce)
{
	eInputRig rig;
	EXPECT_EQ(rig.In(0x7FFE), 0xBF);
	rig.Key('A', true);
	EXPECT_EQ(rig.In(0xFDFE), 0xBE);
	EXPECT_EQ(rig.In(0x00FE), 0xBE);
	EXPECT_EQ(rig.In(0xFEFE), 0xBF);
	EXPECT_EQ(rig.In(0xFDFF), 0xFF) << "odd ports are not the keyboard";
}

TEST(Keyboard, TwoHalfRowsSelectedTogetherAreAnded)
{
	eInputRig rig;
	rig.Key('S', true); // half-row 1, bit 1
	rig.Key('Q', true); // half-row 2, bit 0
	rig.Key('B', true); // half-row 7, bit 4
	EXPECT_EQ(rig.In(0xF9FE), 0xBC);
	EXPECT_EQ(rig.In(0xFDFE), 0xBD);
	EXPECT_EQ(rig.In(0xFBFE), 0xBE);
	EXPECT_EQ(rig.In(0x7FFE), 0xAF);
	EXPECT_EQ(rig.In(0x00FE), 0xAC);
	EXPECT_EQ(rig.In(0xFFFE), 0xBF) << "no address line low selects nothing";
}

// Every one of the 256 high bytes reads the AND of the half-rows its 0 bits select, also
// after keys were released again and after a reset.
TEST(Keyboard, EveryHighByteReadsTheHalfRowsItSelects)
{
	eInputRig rig;
	byte rows[8];
	auto press = [&](const char* keys, bool down) {
		for(const char* k = keys; *k; ++k)
		{
			rig.Key(*k, down);
			for(int r = 0; r < 8; ++r)
			{
				if(const char* at = std::strchr(half_rows[r], *k))
					rows[r] = down ? byte(rows[r] & ~(1 << (at - half_rows[r]))) : byte(rows[r] | 1 << (at - half_rows[r]));
			}
		}
	};
	auto expect_all = [&](const char* what) {
		for(int high = 0; high < 256; ++high)
		{
			byte expected = 0xBF;
			for(int r = 0; r < 8; ++r)
			{
				if(!(high & 1 << r))
					expected &= rows[r];
			}
			ASSERT_EQ(rig.In(word(high << 8 | 0xFE)), expected) << what << ", high byte " << std::hex << high;
		}
	};
	std::memset(rows, 0xFF, sizeof(rows));
	expect_all("nothing pressed");
	press("ZSE45PK", true);
	expect_all("one key in every half-row but the last");
	press("B NM", true);
	expect_all("and three in the last");
	press("SP ", false);
	expect_all("three released");
	rig.keyboard->Reset();
	std::memset(rows, 0xFF, sizeof(rows));
	expect_all("after a reset");
}

TEST(Keyboard, ShiftFlagAloneWithNoKeyPressesCapsShift)
{
	eInputRig rig;
	rig.Key(0, true, true);
	EXPECT_EQ(rig.In(0xFEFE), 0xBE);
	EXPECT_EQ(rig.In(0x00FE), 0xBE) << "no other key";
	rig.Key(0, false, false);
	EXPECT_EQ(rig.In(0xFEFE), 0xBF);
}

TEST(Keyboard, ReleasingAKeyWithoutItsShiftReleasesTheShift)
{
	eInputRig rig;
	rig.Key('A', true, true);
	EXPECT_EQ(rig.In(0xFEFE), 0xBE);
	EXPECT_EQ(rig.In(0xFDFE), 0xBE);
	rig.Key('A', false, false);
	EXPECT_EQ(rig.In(0xFEFE), 0xBF);
	EXPECT_EQ(rig.In(0xFDFE), 0xBF);

	rig.Key('P', true, false, true); // alt is SYMBOL SHIFT
	EXPECT_EQ(rig.In(0x7FFE), 0xBD);
	EXPECT_EQ(rig.In(0xDFFE), 0xBE);
	rig.Key('P', false);
	EXPECT_EQ(rig.In(0x00FE), 0xBF);
}

TEST(Keyboard, ShiftKeysAsPlainKeysAreReleasedByTheirFlags)
{
	eInputRig rig;
	rig.Key('c', true);
	EXPECT_EQ(rig.In(0xFEFE), 0xBF);
	rig.Key('s', true);
	EXPECT_EQ(rig.In(0x7FFE), 0xBF);
	// ctrl means nothing to the matrix.
	rig.keyboard->OnKey('E', true, false, true, false);
	EXPECT_EQ(rig.In(0x00FE), 0xBB);
}

TEST(Keyboard, CodesOutsideTheTableChangeNoKey)
{
	eInputRig rig;
	rig.Key('Q', true);
	for(char key : std::string("aqzkmudlrfx\n\x7F"))
	{
		rig.Key(key, true);
		EXPECT_EQ(rig.In(0x00FE), 0xBE) << int(key);
		rig.Key(key, false);
		EXPECT_EQ(rig.In(0x00FE), 0xBE) << int(key);
	}
	rig.Key(0, false);
	EXPECT_EQ(rig.In(0xFBFE), 0xBE) << "a release of code 0 releases nothing but the shifts";
}

TEST(Keyboard, ResetReleasesEveryKey)
{
	eInputRig rig;
	for(const char* row : half_rows)
	{
		for(const char* k = row; *k; ++k)
			rig.Key(*k, true, true, true);
	}
	EXPECT_EQ(rig.In(0x00FE), 0xA0);
	rig.devices.Reset();
	EXPECT_EQ(rig.In(0x00FE), 0xBF);
}

TEST(KempstonJoy, DirectionsAndFireSetTheirBits)
{
	eInputRig rig;
	EXPECT_EQ(rig.In(0x001F), 0x00);
	rig.joy->OnKey('u', true);
	rig.joy->OnKey('f', true);
	EXPECT_EQ(rig.In(0x001F), 0x18);
	rig.joy->OnKey('u', false);
	EXPECT_EQ(rig.In(0x001F), 0x10);
	rig.joy->OnKey('r', true);
	rig.joy->OnKey('l', true);
	rig.joy->OnKey('d', true);
	EXPECT_EQ(rig.In(0x001F), 0x17);
	rig.joy->OnKey('U', true); // not a joystick code
	rig.joy->OnKey('A', true);
	rig.joy->OnKey(0, true);
	EXPECT_EQ(rig.In(0x001F), 0x17);
	rig.devices.Reset();
	EXPECT_EQ(rig.In(0x001F), 0x00);
}

TEST(KempstonMouse, FreshAndResetMouseReadsHomePosition)
{
	eInputRig rig;
	EXPECT_EQ(rig.In(0xFBDF), 31);
	EXPECT_EQ(rig.In(0xFFDF), 85);
	EXPECT_EQ(rig.In(0xFADF), 0xFF);
	rig.mouse->OnMouseMove(10, 20);
	rig.mouse->OnMouseButton(0, true);
	rig.devices.Reset();
	EXPECT_EQ(rig.In(0xFBDF), 31);
	EXPECT_EQ(rig.In(0xFFDF), 85);
	EXPECT_EQ(rig.In(0xFADF), 0xFF);
}

TEST(KempstonMouse, PositionsWrapAndButtonsClearTheirBits)
{
	eInputRig rig;
	rig.mouse->OnMouseMove(250, 200);
	EXPECT_EQ(rig.In(0xFBDF), 25);  // 31 + 250 - 256
	EXPECT_EQ(rig.In(0xFFDF), 29);  // 85 + 200 - 256
	rig.mouse->OnMouseMove(0xFF, 0); // one step left
	EXPECT_EQ(rig.In(0xFBDF), 24);
	rig.mouse->OnMouseButton(0, true);
	EXPECT_EQ(rig.In(0xFADF), 0xFE);
	rig.mouse->OnMouseButton(1, true);
	EXPECT_EQ(rig.In(0xFADF), 0xFC);
	rig.mouse->OnMouseButton(0, false);
	EXPECT_EQ(rig.In(0xFADF), 0xFD);
	rig.mouse->OnMouseButton(7, true);
	EXPECT_EQ(rig.In(0xFADF), 0x7D);
	rig.mouse->OnMouseButton(8, true); // beyond the eight bits: nothing
	rig.mouse->OnMouseButton(200, true);
	EXPECT_EQ(rig.In(0xFADF), 0x7D);
}

// Which device answers a port with A5 = 0: the mouse on its three ports (A9, A11-A15 not
// decoded), the joystick on every other one.
struct ePortCase
{
	word port;
	const char* answer; // "joy", "x", "y", "buttons" or "none"
};
class KempstonPorts : public ::testing::TestWithParam<ePortCase>
{
};
TEST_P(KempstonPorts, PortReachesTheRightDevice)
{
	const ePortCase& c = GetParam();
	eInputRig rig;
	rig.joy->OnKey('r', true);
	rig.joy->OnKey('f', true); // 0x11
	rig.mouse->OnMouseMove(9, 0); // x 40, y 85
	rig.mouse->OnMouseButton(2, true); // 0xFB
	const std::string answer = c.answer;
	int want = 0xFF;
	if(answer == "joy")
		want = 0x11;
	else if(answer == "x")
		want = 40;
	else if(answer == "y")
		want = 85;
	else if(answer == "buttons")
		want = 0xFB;
	EXPECT_EQ(rig.In(c.port), want) << std::hex << c.port;
}
INSTANTIATE_TEST_SUITE_P(Ports, KempstonPorts,
	::testing::Values(ePortCase{0x001F, "joy"}, ePortCase{0xFF1F, "joy"}, ePortCase{0x00DF, "buttons"},
		ePortCase{0xFADF, "buttons"}, ePortCase{0x02DF, "buttons"}, ePortCase{0xFBDF, "x"}, ePortCase{0x01DF, "x"},
		ePortCase{0x03DF, "x"}, ePortCase{0xFFDF, "y"}, ePortCase{0x05DF, "y"}, ePortCase{0x07DF, "y"},
		ePortCase{0x04DF, "joy"}, ePortCase{0xFEDF, "joy"}, ePortCase{0xFBDE, "joy"}, ePortCase{0x003F, "none"},
		ePortCase{0xFBFF, "none"}),
	[](const ::testing::TestParamInfo<ePortCase>& info) {
		char name[8];
		std::snprintf(name, sizeof(name), "%04X", info.param.port);
		return std::string("port_") + name;
	});
