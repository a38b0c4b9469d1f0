#pragma once
// eDevice: the base of everything in the emulated computer except the processor and the
// memory store. Every hook does nothing by default. A device declares in PortAccess whether
// it reads and/or writes ports; the device table then asks DecodeRead/DecodeWrite once per
// port when it builds its decode tables, and at run time calls PortRead/PortWrite only for
// the ports the device claimed. `tact` is always the frame-relative T-state of the access.

#include "machine/Types.h"

enum eDeviceId
{
	DEVICE_ROM = 0,
	DEVICE_RAM,
	DEVICE_ULA,
	DEVICE_KEYBOARD,
	DEVICE_KEMPSTON_JOY,
	DEVICE_KEMPSTON_MOUSE,
	DEVICE_BEEPER,
	DEVICE_AY,
	DEVICE_WD1793,
	DEVICE_TAPE,
	DEVICE_COUNT
};

enum ePortAccess : dword
{
	PORT_READ = 1,
	PORT_WRITE = 2
};

class eDevice
{
public:
	virtual ~eDevice() {}
	virtual void Init() {}
	virtual void Reset() {}
	virtual void FrameStart() {}
	virtual void FrameUpdate() {}
	virtual void FrameEnd(dword /*tacts*/) {}
	virtual bool DecodeRead(word /*port*/) const { return false; }
	virtual bool DecodeWrite(word /*port*/) const { return false; }
	virtual void PortRead(word /*port*/, byte* /*value*/, int /*tact*/) {}
	virtual void PortWrite(word /*port*/, byte /*value*/, int /*tact*/) {}
	virtual dword PortAccess() const { return 0; }
};
