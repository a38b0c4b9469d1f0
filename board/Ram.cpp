/*
 * Sets the three RAM slots on reset and lets port writes change slot 3 until one of them locks it.
 */
#include "board/Ram.h"

#include "board/Rom.h"

void eRam::Reset()
{
	locked = false;
	memory->SetPage(1, RAM_5);
	memory->SetPage(2, RAM_0 + 2);
	memory->SetPage(3, RAM_0);
}

bool eRam::DecodeWrite(word port) const
{
	return !mode48 && IsPort7FFD(port);
}

void eRam::PortWrite(word /*port*/, byte value, int /*tact*/)
{
	if(locked)
		return;
	memory->SetPage(3, RAM_0 + (value & 7));
	locked = IsPagingLock(value);
}
