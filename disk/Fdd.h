#pragma once
// eFdd: one floppy drive of the Beta Disk interface: the inserted disk (owned), the head's
// cylinder and side, the spindle motor's stop time and the byte rate of the track under the
// head. A revolution takes a fifth of a second whatever the track length, so a byte passes
// every 3500000 / (5 × length) T-states (112 on a 6250-byte track). A track the disk does
// not have (length 0), and an empty drive, are timed like a standard track and hold no
// headers: the controller then finds nothing there and never divides by zero.
//
// Open puts an image into the drive ("trd", "scl", "fdi"); a failed open keeps the disk
// that was there. FindSector and WriteSector work on 256-byte sectors by number, as the
// loaders and the TR-DOS catalogue need them.
//
// The drive remembers the file its disk came from (File, set by whoever opened it) and
// whether the disk changed since: the controller marks every byte it writes. A changed disk
// is due for writing back (WriteBackDue) once the drive has been quiet for a while, so that
// a crash loses at most the last moments; DiskWriteBack.h does the writing.

#include <cstdint>

#include "disk/DiskImage.h"
#include "disk/Udi.h"

class eFdd
{
public:
	static constexpr int REVOLUTION_TACTS = 700000;
	// A changed disk is written back this long after the last write (3 s), and not before
	// the motor's stop time has passed.
	static constexpr std::uint64_t WRITE_BACK_DELAY = 10500000;

	eFdd() = default;
	~eFdd();
	eFdd(const eFdd&) = delete;
	eFdd& operator=(const eFdd&) = delete;

	// Moves the head to a cylinder and side (clamped to the disk model) and takes that
	// track's byte rate.
	void Seek(int cylinder, int head);
	// Without `why` a refused image is reported to the user ("disk image (trd): ...").
	bool Open(const char* type, const void* data, unsigned int size, eLoadError* why = nullptr);
	bool BootExist();

	// The first header of the track, in index order, whose sector number is `sector` and
	// whose size is 256 bytes; null when there is none. The head is left on that track.
	const eUdi::eTrack::eHeader* FindSector(int cylinder, int head, int sector);
	// Copies 256 bytes into that sector's data field and stores its new CRC; false when the
	// sector or its data field is missing.
	bool WriteSector(int cylinder, int head, int sector, const byte* data);
	// Reads the 256 data bytes of a sector; false when it or its data field is missing.
	bool ReadSector(int cylinder, int head, int sector, byte* data);

	// Takes ownership of a disk (null empties the drive), deleting the old one; the new disk
	// is unchanged and has no file until File() is set.
	void Insert(eUdi* disk);
	// Gives up the disk without deleting it; the drive is empty afterwards.
	eUdi* Release();
	eUdi* Disk() const { return disk; }
	// The track under the head; null without a disk.
	eUdi::eTrack* Track() const { return disk ? disk->Track(cylinder, head) : nullptr; }

	int Cylinder() const { return cylinder; }
	int Head() const { return head; }
	int TPerByte() const { return t_per_byte; }
	// Length of the track under the head for timing: a missing track counts as standard.
	int TimingLength() const
	{
		const eUdi::eTrack* t = Track();
		return t && t->Length() ? t->Length() : eUdi::TRACK_LENGTH;
	}
	// One revolution at the current byte rate (the nominal one before the first Seek).
	std::uint64_t RevolutionTacts() const { return t_per_byte ? std::uint64_t(TimingLength()) * t_per_byte : REVOLUTION_TACTS; }

	std::uint64_t MotorStop() const { return motor_stop; }
	void MotorStop(std::uint64_t when) { motor_stop = when; }
	bool MotorRuns() const { return motor_stop != 0; }
	bool WriteProtect() const { return write_protect != 0; }

	xDisk::eImageFile& File() { return file; }
	const xDisk::eImageFile& File() const { return file; }
	// A byte of the disk was written at time `when`.
	void MarkChanged(std::uint64_t when)
	{
		changed = true;
		write_back_pending = true;
		last_write = when;
	}
	bool Changed() const { return changed; }
	std::uint64_t LastWrite() const { return last_write; }
	// Changed and not yet tried since the last write, the drive quiet for WRITE_BACK_DELAY
	// and its motor's stop time passed.
	bool WriteBackDue(std::uint64_t now) const
	{
		return write_back_pending && now >= last_write + WRITE_BACK_DELAY && (!MotorRuns() || now >= motor_stop);
	}
	// A write-back was tried: it is not due again before the next write. Saved: the file
	// now holds the disk.
	void WriteBackTried() { write_back_pending = false; }
	void Saved() { changed = write_back_pending = false; }

private:
	std::uint64_t motor_stop = 0;
	int cylinder = 0;
	int head = 0;
	int t_per_byte = 0;
	int write_protect = 0;
	eUdi* disk = nullptr;
	xDisk::eImageFile file;
	bool changed = false;
	bool write_back_pending = false;
	std::uint64_t last_write = 0;
};
