/*
 * Takes a tape or disk out of its device and reports the outcome; false means that nothing was
 * there or the disk had to stay.
 */
#include "platform/Eject.h"

#include <string>

#include "base/Report.h"
#include "disk/DiskWriteBack.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "tape/Tape.h"

namespace xPlatform
{
bool EjectTape(eVazeze& machine)
{
	eTape* tape = machine.Device<eTape>(DEVICE_TAPE);
	if(!tape->Inserted())
	{
		ReportError("no tape to eject");
		return false;
	}
	tape->Eject();
	ReportNotice("tape ejected");
	return true;
}

bool EjectDisk(eVazeze& machine, int drive)
{
	eWD1793* fdc = machine.Device<eWD1793>(DEVICE_WD1793);
	// The mask wraps the number instead of refusing it: with 4 drives, 5 becomes 1.
	drive &= eWD1793::DRIVES - 1;
	eFdd* fdd = fdc->Drive(drive);
	const char letter = char('A' + drive);
	if(!fdd->Disk())
	{
		ReportError("no disk in drive %c to eject", letter);
		return false;
	}
	// Runs before Insert(nullptr), while the drive still holds the disk to write.
	if(!xDisk::MayLeave(xDisk::WriteBack(fdd, drive)))
	{
		// The write-back said why; the line keeps that reason along with the outcome.
		const std::string reason = LastReport().text;
		ReportError("disk %c stays in: %s", letter, reason.c_str());
		return false;
	}
	fdd->Insert(nullptr);
	ReportNotice("disk %c ejected", letter);
	return true;
}
} // namespace xPlatform
