#pragma once
// eDevices: the device slots (one per eDeviceId), the broadcasts of reset and frame events
// in slot order, and port dispatch. Port decoding is done ahead of time: Init asks every
// device once per port and stores, per port, a bit mask of the devices (by their position in
// the read or write list) that claim it, and per mask value the chain of those devices'
// handlers (see eDevice). In and Out then cost two table lookups and one call into the
// chain, which makes one plain call per interested device; the chain's end is a test, not a
// call. A device that answers by a table (the keyboard, eDevice::ReadTable) and comes first
// on a port is not a step: In starts from its table's byte for the port instead of FF, so
// port FE costs one step (the tape's) less.
//
// A mask has eight bits, so each list holds at most eight devices; _Add refuses a ninth.

#include "board/Device.h"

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
		const unsigned p = port; // a word would be masked again at each use
		const byte mask = read_masks[p];
		const byte start = read_starts[mask][p >> 8];
		const ePortReadStep* chain = read_chains[mask];
		return chain->read(chain, port, start, tact);
	}
	void Out(word port, byte value, int tact)
	{
		const ePortWriteStep* chain = write_sets[write_masks[port]];
		chain->write(chain, port, value, tact);
	}

private:
	template<class Step, class Handler>
	static void BuildSets(eDevice* const* list, Step (*sets)[MAX_LISTED + 1], Handler handler, Step done);
	template<class Fn> void Broadcast(Fn fn);
	// Takes the chains' first devices that answer by a table out of the chains, into read_starts.
	void StartFromTables();

	eDevice* items[DEVICE_COUNT];
	eDevice* read_list[DEVICE_COUNT + 1];
	eDevice* write_list[DEVICE_COUNT + 1];
	byte read_masks[65536];
	byte write_masks[65536];
	ePortReadStep read_sets[256][MAX_LISTED + 1];
	const byte* read_starts[256]; // by mask: the value a read starts from, by the port's high byte
	const ePortReadStep* read_chains[256]; // by mask: its set, found by one load
	ePortWriteStep write_sets[256][MAX_LISTED + 1];
};
