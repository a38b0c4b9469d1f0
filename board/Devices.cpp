/*
 * Collects devices into slots and null-ended read and write lists, then turns their port claims
 * into masks and ready-made chains of steps. Devices are added first and Init runs after them,
 * since only there are the lists turned into tables; until then a read gives FF and a write goes
 * nowhere. A device's place in its list fixes both its mask bit and its turn in a chain, so the
 * order of _Add calls is the order of handling.
 */
#include "board/Devices.h"

#include <array>
#include <cstring>

namespace
{
// Where a read starts when no table answers first.
constexpr std::array<byte, 256> ALL_FF = [] {
	std::array<byte, 256> a{};
	a.fill(0xFF);
	return a;
}();

int Count(eDevice* const* list)
{
	int n = 0;
	while(list[n])
		++n;
	return n;
}
bool Append(eDevice** list, eDevice* device)
{
	const int n = Count(list);
	if(n >= eDevices::MAX_LISTED)
		return false;
	list[n] = device;
	list[n + 1] = nullptr;
	return true;
}
} // namespace

eDevices::eDevices()
{
	std::memset(items, 0, sizeof(items));
	std::memset(read_list, 0, sizeof(read_list));
	std::memset(write_list, 0, sizeof(write_list));
	std::memset(read_masks, 0, sizeof(read_masks));
	std::memset(write_masks, 0, sizeof(write_masks));
	// Until Init, every port reaches no device.
	for(int m = 0; m < 256; ++m)
	{
		read_sets[m][0] = {&eDevice::ReadDone, nullptr};
		read_chains[m] = read_sets[m];
	}
	for(const byte*& start : read_starts)
		start = ALL_FF.data();
	for(auto& set : write_sets)
		set[0] = {&eDevice::WriteDone, nullptr};
}

eDevices::~eDevices()
{
	for(eDevice*& d : items)
		SAFE_DELETE(d);
}

bool eDevices::_Add(eDeviceId id, eDevice* device)
{
	if(id < 0 || id >= DEVICE_COUNT || !device || items[id])
		return false;
	const dword access = device->PortAccess();
	// Both lists are checked before anything changes, so a refused device is neither initialised
	// nor listed in just one of them.
	if(((access & PORT_READ) && Count(read_list) >= MAX_LISTED) ||
		((access & PORT_WRITE) && Count(write_list) >= MAX_LISTED))
		return false;
	device->Init();
	items[id] = device;
	if(access & PORT_READ)
		Append(read_list, device);
	if(access & PORT_WRITE)
		Append(write_list, device);
	return true;
}

template<class Step, class Handler>
void eDevices::BuildSets(eDevice* const* list, Step (*sets)[MAX_LISTED + 1], Handler handler, Step done)
{
	const int n = Count(list);
	// Bit l of m stands for list[l]: with three devices, m = 5 gives list[0], list[2] and then the
	// closing step.
	for(int m = 0; m < (1 << n); ++m)
	{
		int k = 0;
		for(int l = 0; l < n; ++l)
		{
			if(m & (1 << l))
				sets[m][k++] = {handler(list[l]), list[l]};
		}
		sets[m][k] = done;
	}
}

void eDevices::Init()
{
	const int r = Count(read_list);
	const int w = Count(write_list);
	for(int p = 0; p < 65536; ++p)
	{
		byte rm = 0, wm = 0;
		for(int l = 0; l < r; ++l)
		{
			if(read_list[l]->DecodeRead(word(p)))
				rm |= byte(1 << l);
		}
		for(int l = 0; l < w; ++l)
		{
			if(write_list[l]->DecodeWrite(word(p)))
				wm |= byte(1 << l);
		}
		read_masks[p] = rm;
		write_masks[p] = wm;
	}
	// Rebuilding every chain from the lists also puts back the steps an earlier StartFromTables
	// took out, so Init can be repeated.
	BuildSets(read_list, read_sets, [](eDevice* d) { return d->Reader(); }, {&eDevice::ReadDone, nullptr});
	BuildSets(write_list, write_sets, [](eDevice* d) { return d->Writer(); }, {&eDevice::WriteDone, nullptr});
	StartFromTables();
}

void eDevices::StartFromTables()
{
	for(const byte*& start : read_starts)
		start = ALL_FF.data();
	for(int m = 0; m < (1 << Count(read_list)); ++m)
	{
		ePortReadStep* set = read_sets[m];
		const byte* table = set[0].device ? set[0].device->ReadTable() : nullptr;
		read_starts[m] = table ? table : ALL_FF.data();
		if(!table)
			continue;
		// Moves the later steps down by one, closing step included: {table device, B, done}
		// becomes {B, done}.
		int n = 0;
		do
			set[n] = set[n + 1];
		while(set[n++].device);
	}
}

template<class Fn> void eDevices::Broadcast(Fn fn)
{
	for(eDevice* d : items)
	{
		if(d)
			fn(d);
	}
}

void eDevices::Reset()
{
	Broadcast([](eDevice* d) { d->Reset(); });
}
void eDevices::FrameStart()
{
	Broadcast([](eDevice* d) { d->FrameStart(); });
}
void eDevices::FrameUpdate()
{
	Broadcast([](eDevice* d) { d->FrameUpdate(); });
}
void eDevices::FrameEnd(dword tacts)
{
	Broadcast([tacts](eDevice* d) { d->FrameEnd(tacts); });
}
