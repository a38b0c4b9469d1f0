/*
 * Turns a port write into a loudspeaker level: 0x18 gives 9192.
 */
#include "sound/Beeper.h"

void eBeeper::PortWrite(word /*port*/, byte value, int tact)
{
	const int level = (value & 0x10 ? EAR_LEVEL : 0) + (value & 0x08 ? MIC_LEVEL : 0);
	Update(dword(tact), level, level);
}
