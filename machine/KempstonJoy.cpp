/*
 * Decides which reads the joystick answers and turns key events into the byte they return.
 */
#include "machine/KempstonJoy.h"

#include "machine/KempstonMouse.h"

bool eKempstonJoy::DecodeRead(word port) const
{
	// Mouse ports have A5 clear too, so without the second test both devices would answer.
	return !(port & 0x20) && !IsKempstonMousePort(port);
}

void eKempstonJoy::OnKey(char key, bool down)
{
	// Key i drives bit i.
	static constexpr char keys[] = {'r', 'l', 'd', 'u', 'f'};
	for(int i = 0; i < int(sizeof(keys)); ++i)
	{
		if(keys[i] == key)
		{
			const byte bit = byte(1 << i);
			state = down ? byte(state | bit) : byte(state & ~bit);
			return;
		}
	}
}
