#pragma once
// eRam: the RAM half of the 128K paging. Slots 1 and 2 always show RAM pages 5 and 2;
// port 7FFD bits 0-2 choose the RAM page in slot 3. Bit 5 is the paging lock: the write
// that sets it still pages, every later write to 7FFD is ignored until a reset (48K software
// on a 128 runs so, whatever it writes to ports the 128 decodes as 7FFD). Bits 6-7 are
// ignored. In 48K mode port 7FFD is not decoded.

#include "board/Device.h"
#include "board/Memory.h"

class eRam final : public eDevice
{
public:
	explicit eRam(eMemory* memory) : memory(memory) {}

	void Reset() override;
	bool DecodeWrite(word port) const override;
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_WRITE; }
	ePortWriter Writer() const override { return &WriterOf<eRam>; }

	void Mode48k(bool on) { mode48 = on; }
	bool Locked() const { return locked; }

private:
	eMemory* memory;
	bool mode48 = false;
	bool locked = false;
};
