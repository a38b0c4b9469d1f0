#pragma once
// eWD1793: the Beta Disk interface: a WD1793 floppy controller, its four drives and the
// interface's system port. TR-DOS drives it through ports 1F (command/status), 3F (track),
// 5F (sector), 7F (data) and FF (system port: drive, side, reset; reads INTRQ and DRQ).
// The ports are connected only while the ROM device says TR-DOS is paged in.
//
// The controller has no clock of its own: it is a state machine over absolute time
// (the machine's clock, eTactClock, plus the access's tact) that catches up to the present on every port
// access. Each state either moves on at once or waits until `next_time`; all delays, from
// the 1 ms of a type I command to the byte times of a transfer, are expressed that way, so
// nothing runs while TR-DOS leaves the ports alone. The bytes come from the raw tracks of
// the drives (eFdd, eUdi): a byte passes under the head every t_per_byte T-states, a
// revolution takes 700000 T-states and the index pulse is on for its first 14000.
//
//   eWD1793* fdc = machine.Device<eWD1793>(DEVICE_WD1793);
//   fdc->Open("trd", 0, data, size);   // drive A
//   fdc->BootExist(0);                 // does the catalogue hold a BASIC "boot"?
//
// A machine reset leaves the controller alone; the system port's reset bit resets it.
// Every byte a write command puts on a track marks the drive's disk as changed, with the
// time, for writing back (DiskWriteBack.h).

#include <cstdint>

#include "board/TactClock.h"
#include "board/Device.h"
#include "disk/Fdd.h"

class eRom;

class eWD1793 : public eDevice
{
public:
	static constexpr int DRIVES = 4;

	eWD1793(const eTactClock* clock, eRom* rom);

	void Init() override;
	bool DecodeRead(word port) const override { return Decode(port); }
	bool DecodeWrite(word port) const override { return Decode(port); }
	void PortRead(word port, byte* value, int tact) override;
	void PortWrite(word port, byte value, int tact) override;
	dword PortAccess() const override { return PORT_READ | PORT_WRITE; }

	// The one way to put an image into a drive ("trd", "scl", "fdi"); without `why` a
	// refused image is reported to the user. The drive keeps its disk when it fails.
	bool Open(const char* type, int drive, const void* data, unsigned int size, eLoadError* why = nullptr);
	bool BootExist(int drive);
	eFdd* Drive(int drive) { return &drives[drive & (DRIVES - 1)]; }

	// Status register bits.
	enum eStatus : byte
	{
		ST_BUSY = 0x01,
		ST_INDEX = 0x02, // type I: index pulse
		ST_DRQ = 0x02,	 // type II and III: data request
		ST_TRACK0 = 0x04,
		ST_LOST = 0x04,
		ST_CRC = 0x08,
		ST_NOT_FOUND = 0x10, // type I: seek error
		ST_HEAD = 0x20,		 // type I: head loaded
		ST_DELETED = 0x20,	 // type II and III: deleted data mark
		ST_PROTECT = 0x40,
		ST_NOT_READY = 0x80,
	};
	// Request bits on the system port.
	enum eRequest : byte
	{
		RQ_DRQ = 0x40,
		RQ_INTRQ = 0x80,
	};

private:
	enum eState
	{
		IDLE,
		WAITING,
		COMMAND_DELAY,
		SECTOR_COMMAND,
		HEADER_FOUND,
		READING,
		WRITE_SECTOR_START,
		WRITING,
		WRITE_TRACK_START,
		WRITING_TRACK,
		TYPE1_START,
		STEPPING,
		SEEK_START,
		SEEK_LOOP,
		VERIFYING,
	};

	static bool Decode(word port) { return (port & 0x1F) == 0x1F; }
	bool Connected() const;
	std::uint64_t Now(int tact) const;
	void Process(std::uint64_t now);
	// One state; false when the machine has to wait (or is idle).
	bool Run(std::uint64_t now);

	void Wait(eState then)
	{
		state_after_wait = then;
		state = WAITING;
	}
	void WaitBytes(int n, eState then)
	{
		next_time += std::uint64_t(n) * current_drive->TPerByte();
		Wait(then);
	}
	void RaiseDrq(int bytes, eState then);
	void FindNextHeader();
	void HeaderFound();
	void StartReading();
	void Reading();
	void WriteSectorStart();
	void Writing();
	void WriteTrackStart();
	void WritingTrack();
	void Type1Start();
	void Stepping();
	void SeekLoop();
	void Verifying();
	void CommandWrite(byte value, std::uint64_t now);
	void SystemWrite(byte value);
	void SeekCurrent() { current_drive->Seek(current_drive->Cylinder(), side); }
	void NextIndex() { next_time += current_drive->RevolutionTacts() - next_time % current_drive->RevolutionTacts(); }
	// The track under the head and positions on it, wrapping round the revolution.
	eUdi::eTrack* Track() const { return current_drive->Track(); }
	int Wrap(int pos) const;
	byte TrackByte(int pos) const;
	bool IdCrcGood(int id) const;
	bool CrcMatches(int pos) const { return (TrackByte(pos) << 8 | TrackByte(pos + 1)) == crc; }

	bool Type1() const { return command < 0x80; }
	bool ReadAddress() const { return (command & 0xF8) == 0xC0; }
	bool ReadSectorCommand() const { return (command & 0xE0) == 0x80; }
	bool WriteSectorCommand() const { return (command & 0xE0) == 0xA0; }
	bool Restore() const { return command < 0x10; }
	bool Seek() const { return (command & 0xF0) == 0x10; }

	const eTactClock* clock;
	eRom* rom;
	std::uint64_t next_time = 0;
	int state = IDLE;
	int state_after_wait = IDLE;
	byte command = 0;
	byte data_reg = 0;
	int track_reg = 0;
	int side = 0;
	int sector_reg = 0;
	int step_dir = 1;
	byte request = 0;
	byte status = 0;
	byte system_reg = 0;
	std::uint64_t search_end = 0;
	// The header the last search found, by its positions on the track under the head (kept
	// as positions, not pointers, so that a disk changed meanwhile cannot leave it dangling).
	bool found = false;
	eUdi::eTrack::eHeader found_header = {};
	int rw_pos = 0;
	int rw_left = 0;
	word crc = 0;
	int crc_start = -1;
	eFdd* current_drive = nullptr;
	eFdd drives[DRIVES];
};
