#pragma once
// eKempstonJoy: the Kempston joystick interface, one byte read from any port with A5 = 0
// (port 1F) except the three Kempston mouse ports. Bit set = pressed: bit 0 right ('r'),
// 1 left ('l'), 2 down ('d'), 3 up ('u'), 4 fire ('f'); bits 5-7 are always 0.

#include "board/Device.h"

class eKempstonJoy final : public eDevice
{
public:
	void Init() override { Reset(); }
	void Reset() override { state = 0; }
	bool DecodeRead(word port) const override;
	void PortRead(word /*port*/, byte* value, int /*tact*/) override
	{
		*value = state;
		++reads;
	}
	dword PortAccess() const override { return PORT_READ; }
	ePortReader Reader() const override { return &ReaderOf<eKempstonJoy>; }

	void OnKey(char key, bool down);
	// How often the port has been read (a program that reads it uses the joystick).
	unsigned Reads() const { return reads; }

private:
	byte state = 0;
	unsigned reads = 0;
};
