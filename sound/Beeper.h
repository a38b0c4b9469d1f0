#pragma once
// eBeeper: the loudspeaker of port FE. Every write to an even port sets the output level from
// two bits of the value: bit 4 drives the speaker (EAR) at 8192, bit 3 the tape output (MIC),
// which leaks into the speaker, at 1000. Both channels carry the same level; the sound base
// renders the edges at the tact of the write.

#include "sound/DeviceSound.h"

class eBeeper final : public eDeviceSound
{
public:
	static constexpr int EAR_LEVEL = 8192;
	static constexpr int MIC_LEVEL = 1000;

	bool DecodeWrite(word port) const override { return !(port & 1); }
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_WRITE; }
	ePortWriter Writer() const override { return &WriterOf<eBeeper>; }
};
