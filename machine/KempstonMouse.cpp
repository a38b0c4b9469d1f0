/*
 * Keeps two position counters and an active-low button byte for the port reads to return.
 */
#include "machine/KempstonMouse.h"

void eKempstonMouse::Reset()
{
	x = 31;
	y = 85;
	buttons = 0xFF;
}

void eKempstonMouse::PortRead(word port, byte* value, int /*tact*/)
{
	switch(KempstonMousePort(port))
	{
	case 0xFBDF: *value = x; break;
	case 0xFFDF: *value = y; break;
	case 0xFADF: *value = buttons; break;
	}
}

void eKempstonMouse::OnMouseMove(unsigned char dx, unsigned char dy)
{
	// A step of 255 moves back by one: 31 + 255 = 286, stored as 30.
	x = byte(x + dx);
	y = byte(y + dy);
}

void eKempstonMouse::OnMouseButton(unsigned char button, bool pressed)
{
	if(button >= 8)
		return;
	const byte bit = byte(1 << button);
	buttons = pressed ? byte(buttons & ~bit) : byte(buttons | bit);
}
