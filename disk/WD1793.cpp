/*
 * Advances a floppy controller only when one of its ports is accessed. A read or write first calls
 * Process, which refreshes the live status bits and repeats Run until a state has to wait or the
 * controller is idle; only then is the register read or written. A command sets next_time and a
 * first state, and the search, transfer and step routines push next_time on and name the state to
 * follow. Since next_time grows from its own value and not from the present, a late access works
 * through the missed steps at the times they were due.
 */
#include "disk/WD1793.h"

#include <algorithm>

#include "board/Memory.h"
#include "board/Rom.h"
#include "disk/Crc16.h"

namespace
{
constexpr std::uint64_t MOTOR_ON_TACTS = 7000000;	  // 2 s
constexpr std::uint64_t SEARCH_TACTS = 3500000;	  // 1 s, five revolutions
constexpr std::uint64_t VERIFY_TACTS = 4200000;	  // 1.2 s, six revolutions
// Longer than both search limits, so with a disk in the drive a search that has no header to wait
// for is cut off at search_end.
constexpr std::uint64_t NO_HEADER_WAIT = 7000000;
constexpr std::uint64_t HEAD_SETTLE_TACTS = 52500; // 15 ms delay of type II/III (bit 2)
constexpr std::uint64_t TYPE1_DELAY = 3500;		  // 1 ms
constexpr std::uint64_t INDEX_TACTS = 14000;		  // 4 ms of each revolution
constexpr std::uint64_t step_rates[4] = {21000, 42000, 70000, 105000}; // 6, 12, 20, 30 ms
constexpr int LAST_CYLINDER = eUdi::MAX_CYLINDERS - 1;
} // namespace

eWD1793::eWD1793(const eTactClock* clock, eRom* rom) : clock(clock), rom(rom), current_drive(&drives[0])
{
}

// Only the heads and the drive selection are set back; the registers, the state and a running
// command stay as they are.
void eWD1793::Init()
{
	for(eFdd& d : drives)
		d.Seek(0, 0);
	current_drive = &drives[0];
}

bool eWD1793::Open(const char* type, int drive, const void* data, unsigned int size, eLoadError* why)
{
	return Drive(drive)->Open(type, data, size, why);
}

bool eWD1793::BootExist(int drive)
{
	return Drive(drive)->BootExist();
}

bool eWD1793::Connected() const
{
	return rom->Page() == ROM_TRDOS;
}

std::uint64_t eWD1793::Now(int tact) const
{
	// The cast through a signed type lets a negative tact move the time back: T 1000 and tact -3
	// give 997.
	return clock->T() + std::uint64_t(std::int64_t(tact));
}

int eWD1793::Wrap(int pos) const
{
	const eUdi::eTrack* t = Track();
	const int len = t ? t->Length() : 0;
	if(len <= 0)
		return 0;
	// The remainder keeps the sign of pos, so a negative one is lifted by a revolution: with 6250
	// bytes, 6253 becomes 3 and -1 becomes 6249.
	pos %= len;
	return pos < 0 ? pos + len : pos;
}

byte eWD1793::TrackByte(int pos) const
{
	const eUdi::eTrack* t = Track();
	return t ? t->Read(Wrap(pos)) : 0;
}

// `id` is the position just behind the FE mark, so the mark is fed in as a constant. For id 100
// the CRC covers bytes 100 to 103 and is compared with 104 (high) and 105 (low).
bool eWD1793::IdCrcGood(int id) const
{
	word c = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, 0xFE);
	for(int i = 0; i < 4; ++i)
		c = xDisk::Crc16(c, TrackByte(id + i));
	return (TrackByte(id + 4) << 8 | TrackByte(id + 5)) == c;
}

// ---- ports

void eWD1793::PortRead(word port, byte* value, int tact)
{
	// With the ports disconnected *value is left untouched and the state machine does not catch up
	// either.
	if(!Connected())
		return;
	Process(Now(tact));
	*value = 0xFF;
	if(port & 0x80)
	{
		*value = request | 0x3F;
		return;
	}
	switch(port & 0x60)
	{
	case 0x00:
		*value = status;
		request &= ~RQ_INTRQ;
		break;
	case 0x20:
		*value = byte(track_reg);
		break;
	case 0x40:
		*value = byte(sector_reg);
		break;
	default:
		*value = data_reg;
		// Clearing the request tells the next transfer step that the byte was taken; Reading sets
		// ST_LOST when it finds RQ_DRQ still set.
		status &= ~ST_DRQ;
		request &= ~RQ_DRQ;
		break;
	}
}

void eWD1793::PortWrite(word port, byte value, int tact)
{
	if(!Connected())
		return;
	const std::uint64_t now = Now(tact);
	// The catch-up comes before the write, so that steps already due still use the old register
	// values, such as the data byte of a running write.
	Process(now);
	if(port & 0x80)
	{
		SystemWrite(value);
		return;
	}
	switch(port & 0x60)
	{
	case 0x00:
		CommandWrite(value, now);
		break;
	case 0x20:
		track_reg = value;
		break;
	case 0x40:
		sector_reg = value;
		break;
	default:
		data_reg = value;
		status &= ~ST_DRQ;
		request &= ~RQ_DRQ;
		break;
	}
}

void eWD1793::CommandWrite(byte value, std::uint64_t now)
{
	// Tested before the busy bit, because this command has to end one that is still running.
	if((value & 0xF0) == 0xD0) // Force Interrupt
	{
		status &= ~ST_BUSY;
		request = RQ_INTRQ;
		state = IDLE;
		return;
	}
	// A command written while busy changes nothing: neither the command nor its timing.
	if(status & ST_BUSY)
		return;
	next_time = now;
	command = value;
	status |= ST_BUSY;
	request = 0;
	if(Type1())
	{
		state = TYPE1_START;
		return;
	}
	if(status & ST_NOT_READY)
	{
		// Nothing but not ready: the type I bits left from before would read as lost data.
		status = ST_NOT_READY | ST_BUSY;
		request = RQ_INTRQ;
		state = IDLE;
		return;
	}
	if(current_drive->MotorRuns())
		current_drive->MotorStop(next_time + MOTOR_ON_TACTS);
	state = COMMAND_DELAY;
}

void eWD1793::SystemWrite(byte value)
{
	// Bit 4 is inverted: 3C selects drive 0, side 0 and, with bit 2 set, no reset.
	side = (value & 0x10) ? 0 : 1;
	system_reg = value;
	current_drive = &drives[value & 3];
	if(!(value & 0x04))
	{
		request = RQ_INTRQ;
		status = ST_NOT_READY;
		state = IDLE;
		current_drive->MotorStop(0);
	}
}

// ---- the state machine

void eWD1793::Process(std::uint64_t now)
{
	eFdd* d = current_drive;
	if(d->MotorRuns() && now >= d->MotorStop() && (system_reg & 0x08))
		d->MotorStop(0);
	status = byte(d->Disk() ? status & ~ST_NOT_READY : status | ST_NOT_READY);
	if(Type1())
	{
		// The head is loaded while the motor runs with bit 3 set, and no longer once it stopped.
		status &= ~(ST_INDEX | ST_TRACK0 | ST_HEAD);
		if(d->MotorRuns() && (system_reg & 0x08))
			status |= ST_HEAD;
		if(d->Cylinder() == 0)
			status |= ST_TRACK0;
		if(d->Disk() && d->MotorRuns() && now % eFdd::REVOLUTION_TACTS < INDEX_TACTS)
			status |= ST_INDEX;
	}
	while(Run(now))
	{
	}
}

bool eWD1793::Run(std::uint64_t now)
{
	switch(state)
	{
	case IDLE:
		// Assigned rather than added, so a data request still open ends with the command.
		request = RQ_INTRQ;
		status &= ~ST_BUSY;
		return false;
	case WAITING:
		if(now < next_time)
			return false;
		state = state_after_wait;
		return true;
	case COMMAND_DELAY:
		if(command & 0x04)
			next_time += HEAD_SETTLE_TACTS;
		// Drops the results of the previous command, whose index, track 0 and head bits would now
		// read as data request, lost data and deleted mark.
		status = byte((status & ST_NOT_READY) | ST_BUSY);
		Wait(SECTOR_COMMAND);
		return true;
	case SECTOR_COMMAND:
		// Takes in Read Sector, Write Sector and Read Address (C0 to C7). Multiple-sector commands
		// come back here for each sector and so get a fresh search limit.
		if(command < 0xC8)
		{
			search_end = next_time + SEARCH_TACTS;
			FindNextHeader();
		}
		else if((command & 0xF8) == 0xE0) // Read Track
		{
			SeekCurrent();
			rw_pos = 0;
			rw_left = Track() ? Track()->Length() : 0;
			NextIndex();
			Wait(READING);
		}
		else if((command & 0xF8) == 0xF0) // Write Track
			RaiseDrq(3, WRITE_TRACK_START);
		else
			state = IDLE;
		return true;
	case HEADER_FOUND:
		HeaderFound();
		return true;
	case READING:
		Reading();
		return true;
	case WRITE_SECTOR_START:
		WriteSectorStart();
		return true;
	case WRITING:
		Writing();
		return true;
	case WRITE_TRACK_START:
		WriteTrackStart();
		return true;
	case WRITING_TRACK:
		WritingTrack();
		return true;
	case TYPE1_START:
		Type1Start();
		return true;
	case STEPPING:
		Stepping();
		return true;
	case SEEK_START:
		if(Restore())
		{
			// With 255 against a target of 0 SeekLoop steps outwards, whatever the register held
			// before; Stepping ends the restore once the drive is at cylinder 0.
			track_reg = 255;
			data_reg = 0;
		}
		SeekLoop();
		return true;
	case SEEK_LOOP:
		SeekLoop();
		return true;
	case VERIFYING:
		Verifying();
		return true;
	}
	state = IDLE;
	return true;
}

// The program has `bytes` byte times to serve the request before `then` runs and looks at RQ_DRQ.
void eWD1793::RaiseDrq(int bytes, eState then)
{
	request = RQ_DRQ;
	status |= ST_DRQ;
	WaitBytes(bytes, then);
}

void eWD1793::FindNextHeader()
{
	SeekCurrent();
	found = false;
	eFdd* d = current_drive;
	const eUdi::eTrack* t = Track();
	std::uint64_t wait = NO_HEADER_WAIT;
	if(d->MotorRuns() && t && t->HeaderCount() && t->Length())
	{
		const int len = t->Length();
		const int tpb = d->TPerByte();
		// The byte under the head follows from the time alone: at 112 T-states a byte, 11200
		// T-states into the revolution is byte 100.
		const int p = int(next_time % d->RevolutionTacts() / tpb);
		int best = 0;
		for(int i = 0; i < t->HeaderCount(); ++i)
		{
			const int id = t->Header(i).id;
			// From byte 100 of 6250, an ID at 150 is 50 bytes away and one at 40 is 6190. An ID
			// exactly at p counts as a full revolution away, otherwise a search resumed from a
			// rejected header would find the same one again without time passing.
			const int distance = id - p + (id <= p ? len : 0);
			if(!found || distance < best)
			{
				best = distance;
				found_header = t->Header(i);
				found = true;
			}
		}
		wait = std::uint64_t(best) * tpb;
	}
	next_time += wait;
	if(d->Disk() && next_time > search_end)
	{
		next_time = search_end;
		found = false;
	}
	Wait(HEADER_FOUND);
}

void eWD1793::HeaderFound()
{
	// Without a disk the search limit is renewed each time, so the command stays busy until a disk
	// is inserted or the command is broken off.
	if(!current_drive->Disk())
	{
		search_end = next_time + SEARCH_TACTS;
		FindNextHeader();
		return;
	}
	if(next_time >= search_end || !found)
	{
		status |= ST_NOT_FOUND;
		state = IDLE;
		return;
	}
	SeekCurrent();
	const int id = found_header.id;
	const int cylinder = TrackByte(id), head = TrackByte(id + 1), sector = TrackByte(id + 2);
	// The CRC bit tells about the last ID that matched: a search that ends without the
	// sector after a matching ID with a bad CRC reports both.
	if(ReadAddress())
	{
		status &= ~ST_CRC;
		rw_pos = id;
		// Four ID bytes and the two bytes of their CRC.
		rw_left = 6;
		StartReading();
		return;
	}
	if(Type1())
	{
		if(cylinder != track_reg)
			FindNextHeader();
		else if(IdCrcGood(id))
		{
			status &= ~ST_CRC;
			state = IDLE;
		}
		else
		{
			status |= ST_CRC;
			FindNextHeader();
		}
		return;
	}
	// Read or Write Sector.
	const bool side_ok = !(command & 0x02) || (head & 1) == ((command >> 3) & 1);
	// Command bit 1 turns the side check on and bit 3 gives the side wanted: 8A accepts only IDs
	// with head 1.
	if(cylinder != track_reg || sector != sector_reg || !side_ok)
	{
		FindNextHeader();
		return;
	}
	if(!IdCrcGood(id))
	{
		status |= ST_CRC;
		FindNextHeader();
		return;
	}
	status &= ~ST_CRC;
	// Branches off before the test for a data field, so a sector whose ID has none yet can still
	// be written.
	if(WriteSectorCommand())
	{
		RaiseDrq(9, WRITE_SECTOR_START);
		return;
	}
	if(found_header.data < 0)
	{
		FindNextHeader();
		return;
	}
	status = byte(TrackByte(found_header.data - 1) == 0xF8 ? status | ST_DELETED : status & ~ST_DELETED);
	rw_pos = found_header.data;
	// The size code in the ID gives 128, 256, 512 or 1024 bytes; code 1 is 128 << 1 = 256.
	rw_left = 128 << (TrackByte(id + 3) & 3);
	StartReading();
}

void eWD1793::StartReading()
{
	data_reg = TrackByte(rw_pos);
	// The CRC also covers the mark in front of the first byte, so it is started from rw_pos - 1.
	crc = xDisk::Crc16(xDisk::Crc16(xDisk::CRC_AFTER_SYNC, TrackByte(rw_pos - 1)), data_reg);
	++rw_pos;
	--rw_left;
	RaiseDrq(1, READING);
}

void eWD1793::Reading()
{
	SeekCurrent();
	if(rw_left > 0)
	{
		if(request & RQ_DRQ)
			status |= ST_LOST;
		data_reg = TrackByte(rw_pos);
		crc = xDisk::Crc16(crc, data_reg);
		++rw_pos;
		--rw_left;
		RaiseDrq(1, READING);
		return;
	}
	if(ReadSectorCommand())
	{
		// rw_pos has moved past the data and now points at the stored CRC.
		if(!CrcMatches(rw_pos))
			status |= ST_CRC;
		if(command & 0x10)
		{
			++sector_reg;
			state = SECTOR_COMMAND;
			return;
		}
	}
	else if(ReadAddress() && !IdCrcGood(found_header.id))
		status |= ST_CRC;
	state = IDLE;
}

void eWD1793::WriteSectorStart()
{
	SeekCurrent();
	// If the first byte did not come in time, the command ends before the track is touched.
	if(request & RQ_DRQ)
	{
		status |= ST_LOST;
		state = IDLE;
		return;
	}
	eUdi::eTrack* t = Track();
	if(!t)
	{
		state = IDLE;
		return;
	}
	current_drive->MarkChanged(next_time);
	// The zeros go to id + 28 to 39, the A1 bytes to 40 to 42, the mark to 43, and the data starts
	// at 44.
	int pos = found_header.id + 28; // behind the ID, its CRC and 22 gap bytes
	for(int i = 0; i < 12; ++i)
		t->Write(Wrap(pos++), 0x00, false);
	for(int i = 0; i < 3; ++i)
		t->Write(Wrap(pos++), 0xA1, true);
	const byte mark = (command & 0x01) ? 0xF8 : 0xFB;
	t->Write(Wrap(pos++), mark, false);
	crc = xDisk::Crc16(xDisk::CRC_AFTER_SYNC, mark);
	rw_pos = Wrap(pos);
	rw_left = 128 << (TrackByte(found_header.id + 3) & 3);
	state = WRITING;
}

void eWD1793::Writing()
{
	SeekCurrent();
	byte value = data_reg;
	if(request & RQ_DRQ)
	{
		status |= ST_LOST;
		// A late byte is written as zero and the sector goes on, so its length and CRC stay
		// consistent.
		value = 0;
	}
	eUdi::eTrack* t = Track();
	if(!t)
	{
		state = IDLE;
		return;
	}
	t->Write(rw_pos, value, false);
	current_drive->MarkChanged(next_time);
	crc = xDisk::Crc16(crc, value);
	rw_pos = Wrap(rw_pos + 1);
	if(--rw_left > 0)
	{
		RaiseDrq(1, WRITING);
		return;
	}
	t->Write(rw_pos, byte(crc >> 8), false);
	t->Write(Wrap(rw_pos + 1), byte(crc), false);
	t->Write(Wrap(rw_pos + 2), 0xFF, false);
	// The data field may be new (an ID that had none), so the index is brought up to date.
	t->Update();
	if(command & 0x10)
	{
		++sector_reg;
		state = SECTOR_COMMAND;
	}
	else
		state = IDLE;
}

void eWD1793::WriteTrackStart()
{
	if(request & RQ_DRQ)
	{
		status |= ST_LOST;
		state = IDLE;
		return;
	}
	SeekCurrent();
	crc_start = -1;
	rw_pos = 0;
	rw_left = Track() ? Track()->Length() : 0;
	NextIndex();
	search_end = next_time + SEARCH_TACTS;
	Wait(WRITING_TRACK);
}

void eWD1793::WritingTrack()
{
	byte value = data_reg;
	if(request & RQ_DRQ)
	{
		status |= ST_LOST;
		value = 0;
	}
	SeekCurrent();
	eUdi::eTrack* t = Track();
	if(!t || !t->HasData() || rw_left <= 0)
	{
		state = IDLE;
		return;
	}
	current_drive->MarkChanged(next_time);
	bool marked = false;
	bool in_crc = true;
	switch(value)
	{
	case 0xF5:
		value = 0xA1;
		marked = true;
		in_crc = false;
		// Each F5 moves the start on, so after three at 10, 11 and 12 the CRC begins with the byte
		// at 13.
		crc_start = rw_pos + 1;
		break;
	case 0xF6:
		value = 0xC2;
		marked = true;
		break;
	case 0xF7:
		// One F7 puts two bytes on the track: the high CRC byte here, the low one through the
		// common write below, which is skipped if the track is full by then.
		t->Write(rw_pos++, byte(crc >> 8), false);
		value = byte(crc);
		in_crc = false;
		crc_start = -1;
		--rw_left;
		break;
	default:
		break;
	}
	if(rw_left > 0)
	{
		if(in_crc && crc_start >= 0 && rw_pos >= crc_start)
			crc = xDisk::Crc16(rw_pos == crc_start ? xDisk::CRC_AFTER_SYNC : crc, value);
		t->Write(rw_pos++, value, marked);
		--rw_left;
	}
	if(rw_left > 0)
	{
		RaiseDrq(1, WRITING_TRACK);
		return;
	}
	t->Update();
	state = IDLE;
}

void eWD1793::Type1Start()
{
	status = byte((status & (ST_NOT_READY | ST_HEAD | ST_TRACK0)) | ST_BUSY);
	request = 0;
	current_drive->MotorStop(next_time + MOTOR_ON_TACTS);
	if(Restore() || Seek())
		Wait(SEEK_START);
	else
	{
		// Commands 20 to 3F match neither case and repeat the last direction.
		if((command & 0xE0) == 0x40)
			step_dir = 1;
		else if((command & 0xE0) == 0x60)
			step_dir = -1;
		Wait(STEPPING);
	}
	next_time += TYPE1_DELAY;
}

void eWD1793::Stepping()
{
	eFdd* d = current_drive;
	if(Restore() && d->Cylinder() == 0)
	{
		track_reg = 0;
		state = VERIFYING;
		return;
	}
	// For the step commands bit 4 decides whether the track register follows. It wraps at 8 bits,
	// so 0 less 1 is 255, while the head itself is held within the cylinders below.
	if(Restore() || Seek() || (command & 0x10))
		track_reg = (track_reg + step_dir) & 0xFF;
	d->Seek(std::clamp(d->Cylinder() + step_dir, 0, LAST_CYLINDER), side);
	// Each step pulse keeps the spindle turning for another two seconds: a long seek (a
	// Restore from cylinder 79 at 30 ms a step takes 2.4 s) ends with the motor running.
	d->MotorStop(next_time + MOTOR_ON_TACTS);
	next_time += step_rates[command & 3];
	Wait(Restore() || Seek() ? SEEK_LOOP : VERIFYING);
}

void eWD1793::SeekLoop()
{
	// Compares the two registers, not the head position: with 7 in the track register and 10 in
	// the data register the head makes three steps, wherever it stands.
	if(data_reg == track_reg)
	{
		state = VERIFYING;
		return;
	}
	step_dir = data_reg < track_reg ? -1 : 1;
	state = STEPPING;
}

void eWD1793::Verifying()
{
	if(!(command & 0x04))
	{
		state = IDLE;
		return;
	}
	// HeaderFound finishes the check, comparing the cylinder in the IDs with track_reg.
	search_end = next_time + VERIFY_TACTS;
	FindNextHeader();
}
