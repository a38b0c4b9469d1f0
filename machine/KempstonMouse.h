#pragma once
// eKempstonMouse: the Kempston mouse interface. Three ports, told apart by A8 and A10 with
// A5 = 0 and lines A9 and A11-A15 not decoded: FBDF reads the x position, FFDF the y
// position (both counters wrap modulo 256) and FADF the buttons (bit n clear = button n
// pressed). The handler moves and clicks it through OnMouseMove and OnMouseButton.

#include "board/Device.h"

// Whether a read reaches the mouse: the port with its undecoded lines set is FADF, FBDF or FFDF.
inline word KempstonMousePort(word port)
{
	return word(port | 0xFA00);
}
inline bool IsKempstonMousePort(word port)
{
	const word q = KempstonMousePort(port);
	return q == 0xFADF || q == 0xFBDF || q == 0xFFDF;
}

class eKempstonMouse final : public eDevice
{
public:
	void Init() override { Reset(); }
	void Reset() override;
	bool DecodeRead(word port) const override { return IsKempstonMousePort(port); }
	void PortRead(word port, byte* value, int tact) override;
	dword PortAccess() const override { return PORT_READ; }
	ePortReader Reader() const override { return &ReaderOf<eKempstonMouse>; }

	void OnMouseMove(unsigned char dx, unsigned char dy);
	// Buttons 0 to 7; any other number is ignored.
	void OnMouseButton(unsigned char button, bool pressed);

private:
	byte x = 31;
	byte y = 85;
	byte buttons = 0xFF;
};
