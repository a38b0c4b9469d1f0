#pragma once
// eDevices: the ten device slots, the broadcasts of reset and frame events in slot order,
// and port dispatch. Port decoding is done ahead of time: Init asks every device once per
// port and stores, per port, a bit mask of the devices (by their position in the read or
// write list) that claim it, and per mask value the null-terminated set of those devices.
// In and Out then cost two table lookups plus one call per interested device.
//
// A mask has eight bits, so each list holds at most eight devices; _Add refuses a ninth.

#include "machine/Device.h"

class eDevices
{
public:
	static constexpr int MAX_LISTED = 8;

	eDevices();
	~eDevices();
	eDevices(const eDevices&) = delete;
	eDevices& operator=(const eDevices&) = delete;

	// Calls the device's Init, stores it in its slot and lists it by its PortAccess.
	// Returns false (and takes no ownership) when the slot is taken, the id is out of range
	// or a port list it needs is full.
	bool _Add(eDeviceId id, eDevice* device);
	// Builds the decode tables from the devices present; call again after a decoder setting changed.
	void Init();

	void Reset();
	void FrameStart();
	void FrameUpdate();
	void FrameEnd(dword tacts);

	eDevice* Device(eDeviceId id) const { return items[id]; }
	template<class T> T* Get(eDeviceId id) const { return static_cast<T*>(items[id]); }

	byte In(word port, int tact)
	{
		byte value = 0xFF;
		for(eDevice* const* d = read_sets[read_masks[port]]; *d; ++d)
			(*d)->PortRead(port, &value, tact);
		return value;
	}
	void Out(word port, byte value, int tact)
	{
		for(eDevice* const* d = write_sets[write_masks[port]]; *d; ++d)
			(*d)->PortWrite(port, value, tact);
	}

private:
	static void BuildSets(eDevice* const* list, eDevice* (*sets)[MAX_LISTED + 1]);
	template<class Fn> void Broadcast(Fn fn);

	eDevice* items[DEVICE_COUNT];
	eDevice* read_list[DEVICE_COUNT + 1];
	eDevice* write_list[DEVICE_COUNT + 1];
	byte read_masks[65536];
	byte write_masks[65536];
	eDevice* read_sets[256][MAX_LISTED + 1];
	eDevice* write_sets[256][MAX_LISTED + 1];
};
