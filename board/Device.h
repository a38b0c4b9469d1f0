#pragma once
// eDevice: the base of everything in the emulated computer except the processor and the
// memory store. Every hook does nothing by default. A device declares in PortAccess whether
// it reads and/or writes ports; the device table then asks DecodeRead/DecodeWrite once per
// port when it builds its decode tables, and at run time calls PortRead/PortWrite only for
// the ports the device claimed. `tact` is always the frame-relative T-state of the access.
//
// At run time the table reaches the devices of a port through a chain of plain functions
// (ePortReader/ePortWriter, which the device names once in Reader/Writer when the tables
// are built) rather than a virtual call each: every step handles its device and goes on to
// the next step as its last act, so a port access is one call from the processor however
// many devices answer it. The default steps make the virtual call; a device on a busy port
// returns ReaderOf<itself> / WriterOf<itself>, which call its own handler directly, so the
// compiler can inline it. Such a device must be final: a subclass's handler would be
// passed by.

#include <type_traits>

#include "base/Types.h"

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
	DEVICE_REPLAY, // an input recording's player, added when one is first opened
	DEVICE_COUNT
};

enum ePortAccess : dword
{
	PORT_READ = 1,
	PORT_WRITE = 2
};

class eDevice;
// One step of a port's chain: its device, and the function that handles it and then calls
// the step after it. The value read so far goes in and the port's answer comes out.
struct ePortReadStep;
struct ePortWriteStep;
typedef byte (*ePortReader)(const ePortReadStep* step, word port, byte value, int tact);
typedef void (*ePortWriter)(const ePortWriteStep* step, word port, byte value, int tact);
struct ePortReadStep
{
	ePortReader read;
	eDevice* device;
};
struct ePortWriteStep
{
	ePortWriter write;
	eDevice* device;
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
	virtual ePortReader Reader() const { return &ReaderOf<eDevice>; }
	// A device whose answer on every port it claims is a table by the port's high byte, which
	// takes the place of the value read so far and has no side effect, may name the table
	// (256 bytes that live as long as the device). On a port where it comes first the device
	// table then reads the table in place of calling a step.
	virtual const byte* ReadTable() const { return nullptr; }
	virtual ePortWriter Writer() const { return &WriterOf<eDevice>; }

	// The step that ends every chain; it alone has no device. A read step goes on through
	// ReadNext, which answers in place of calling it.
	static byte ReadDone(const ePortReadStep*, word, byte value, int) { return value; }
	static void WriteDone(const ePortWriteStep*, word, byte, int) {}
	[[gnu::always_inline]] static byte ReadNext(const ePortReadStep* step, word port, byte value, int tact)
	{
		if(!step[1].device)
			return value;
		return step[1].read(step + 1, port, value, tact);
	}

protected:
	// For eDevice itself, the virtual handlers; for a device class D, D's own.
	template<class D> static byte ReaderOf(const ePortReadStep* step, word port, byte value, int tact)
	{
		static_assert(std::is_same_v<D, eDevice> || std::is_final_v<D>);
		if constexpr(std::is_same_v<D, eDevice>)
			step->device->PortRead(port, &value, tact);
		else
			static_cast<D*>(step->device)->D::PortRead(port, &value, tact);
		return ReadNext(step, port, value, tact);
	}
	template<class D> static void WriterOf(const ePortWriteStep* step, word port, byte value, int tact)
	{
		static_assert(std::is_same_v<D, eDevice> || std::is_final_v<D>);
		if constexpr(std::is_same_v<D, eDevice>)
			step->device->PortWrite(port, value, tact);
		else
			static_cast<D*>(step->device)->D::PortWrite(port, value, tact);
		step[1].write(step + 1, port, value, tact);
	}
};
