#pragma once
// eRom: the ROM half of the 128K paging. It loads the four ROM images at Init and keeps the
// machine's notion of which ROM is paged in (`page`), which only its own Reset and PortWrite
// and the TR-DOS switch change. Port 7FFD bit 4 chooses within a pair: 128K editor / 48K
// BASIC while the page is 0 or 1, service / TR-DOS while it is 2 or 3.
//
// The TR-DOS switch is the Beta Disk interface's address decoder: executing in 3D00-3DFF
// with the 48K BASIC ROM in pages TR-DOS in, executing at or above 4000 pages 48K BASIC
// back. The processor calls TrDosSwitch before every fetch inside the range where it can
// act (PageWindow), and learns of every change of page through the observer it installs
// (OnPageChange), so that it need not ask for the page before each instruction.
//
// The start watch serves the auto tape start: while it is on, a fetch at address 0 with a
// ROM in is noted (StartEntered), the sign of a tape's program that failed to load and went
// back to a ROM's start. A reset itself is not (a snapshot load resets and goes on
// elsewhere); the fetch at 0 after a plain reset is. The memory then leaves the first 256 bytes out of
// its fetch map as well (eMemory::FetchWatchPage), so that the processor calls TrDosSwitch
// there; the watch costs nothing while it is off, and little while it is on.
//
// Port 7FFD bit 5 locks the paging until a reset, as for eRam; the TR-DOS switch is the
// interface's own and works under the lock. In 48K mode port 7FFD is not decoded and a reset
// selects the 48K BASIC ROM.

#include "board/Device.h"
#include "board/Memory.h"

class eRom final : public eDevice
{
public:
	explicit eRom(eMemory* memory) : memory(memory) {}

	void Init() override;
	void Reset() override;
	bool DecodeWrite(word port) const override;
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_WRITE; }
	ePortWriter Writer() const override { return &WriterOf<eRom>; }

	void TrDosSwitch(word pc)
	{
		if(page == ROM_48 && (pc >> 8) == 0x3D)
			SelectPage(ROM_TRDOS);
		else if(page == ROM_TRDOS && pc >= 0x4000)
			SelectPage(ROM_48);
		else if(watch_start && pc == 0)
			start_entered = true;
	}

	int Page() const { return page; }
	// The only addresses at which TrDosSwitch can change the current page: [from, from + span).
	struct eWindow
	{
		word from;
		unsigned span;
	};
	eWindow PageWindow() const
	{
		if(page == ROM_48)
			return {0x3D00, 0x100};
		if(page == ROM_TRDOS)
			return {0x4000, 0xC000};
		return {0, 0};
	}
	// `changed(context)` is called after every change of the page (one observer; null for none).
	void OnPageChange(void (*changed)(void*), void* context)
	{
		page_changed = changed;
		page_changed_context = context;
	}
	void Mode48k(bool on) { mode48 = on; }
	bool Mode48k() const { return mode48; }
	bool Locked() const { return locked; }

	// Turns the start watch on (forgetting what it saw) or off.
	void WatchStart(bool on);
	bool StartEntered() const { return start_entered; }

	// Loads one ROM image into a page. A missing or short file leaves the rest of the page
	// filled with 0xFF and says on standard error what will not work. Returns whether the
	// whole image was read.
	bool LoadImage(int page, const char* file);

private:
	void SelectPage(int p)
	{
		page = p;
		memory->SetPage(0, p);
		if(page_changed)
			page_changed(page_changed_context);
	}

	eMemory* memory;
	void (*page_changed)(void*) = nullptr;
	void* page_changed_context = nullptr;
	int page = ROM_SERVICE;
	bool mode48 = false;
	bool locked = false;
	bool watch_start = false;
	bool start_entered = false;
};

// Port 7FFD as the 128K machine decodes it: A15 = 0 and A1 = 0, all other lines ignored.
inline bool IsPort7FFD(word port)
{
	return !(port & 0x8002);
}
// Whether a value written to port 7FFD locks the paging (bit 5).
inline bool IsPagingLock(byte value)
{
	return value & 0x20;
}
