// The track decoder and the image writers on tracks that the floppy controller wrote. The
// input: one byte choosing the disk (bit 0: a blank 86-cylinder TR-DOS disk written back as
// TRD, else a small FDI written back as FDI), then operations of four bytes each: the
// operation, a value and a 16-bit time step taken first.
//
//   0 command   1 track register   2 sector register   4 system port   7 data register
//   3 the next data byte, written once the controller asks for it (as TR-DOS serves DRQ)
//   5 wait for the end of the command   6 read a data byte once offered   8-15 the step alone
//
// After the operations the disk is encoded as it would be written back. An image that is
// offered must load back into a disk that encodes to the very same bytes; anything else
// is a finding. Each input has a controller of its own (ControllerRig.h) and at most
// INPUT_TACTS of emulated time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "disk/Fdd.h"
#include "disk/ImageEncoder.h"
#include "tests/disk/DiskFiles.h"
#include "tests/fuzz/ControllerRig.h"

namespace
{
constexpr int INPUT_TACTS = 3500000 * 4;	  // 4 s of emulated time
constexpr int WAIT_TACTS = 3500000 * 5 / 4; // longer than any search
constexpr int POLL = 56;					  // half a byte time, so no DRQ passes unseen

const xTest::eBytes& SmallFdi()
{
	static const xTest::eBytes fdi = [] {
		std::vector<std::vector<xTest::eFdiSector>> tracks;
		for(int t = 0; t < 6; ++t)
		{
			std::vector<xTest::eFdiSector> track;
			for(int s = 1; s <= 16; ++s)
				track.push_back({byte(t / 2), byte(t & 1), byte(s), 1, 0x02, xTest::eBytes(256, byte(t * 16 + s))});
			tracks.push_back(track);
		}
		return xTest::FdiImage(3, 2, tracks);
	}();
	return fdi;
}

void Check(bool ok)
{
	if(!ok)
		std::abort();
}

// The round trip of whatever image the disk gives.
void EncodeTwice(const eUdi& disk, xDisk::eFormat wanted)
{
	xDisk::eEncodedImage first;
	eLoadError why;
	if(!xDisk::EncodeImage(disk, wanted, 0, &first, &why))
		return;
	eFdd back;
	Check(back.Open(xDisk::FormatName(first.format), first.bytes.data(), unsigned(first.bytes.size()), &why));
	xDisk::eEncodedImage second;
	Check(xDisk::EncodeImage(*back.Disk(), first.format, first.bytes.size(), &second, &why));
	Check(second.format == first.format && second.bytes == first.bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if(size < 1)
		return 0;
	xFuzz::eControllerRig r(INPUT_TACTS);
	eWD1793* fdc = &r.Fdc();
	const bool trd = data[0] & 1;
	eLoadError why;
	if(trd)
		fdc->Open("trd", 0, nullptr, 0, &why);
	else
		fdc->Open("fdi", 0, SmallFdi().data(), unsigned(SmallFdi().size()), &why);
	r.Out(0xFF, 0x38); // controller reset, drive A
	r.Out(0xFF, 0x3C);
	static const word registers[3] = {0x1F, 0x3F, 0x5F};
	for(size_t i = 1; i + 4 <= size && r.TimeLeft(); i += 4)
	{
		const byte op = data[i] & 15, value = data[i + 1];
		r.Step(data[i + 2] | data[i + 3] << 8);
		switch(op)
		{
		case 0:
		case 1:
		case 2: r.Out(registers[op], value); break;
		case 3:
			if(r.WaitFor(eWD1793::RQ_DRQ, WAIT_TACTS, POLL))
				r.Out(0x7F, value);
			break;
		case 4: r.Out(0xFF, value); break;
		case 7: r.Out(0x7F, value); break;
		case 5: r.WaitFor(eWD1793::RQ_INTRQ, WAIT_TACTS, POLL); break;
		case 6:
			if(r.WaitFor(eWD1793::RQ_DRQ, WAIT_TACTS, POLL))
				r.In(0x7F);
			break;
		default: break;
		}
	}
	const eFdd* drive = fdc->Drive(0);
	if(drive->Changed())
		EncodeTwice(*drive->Disk(), trd ? xDisk::FORMAT_TRD : xDisk::FORMAT_FDI);
	return 0;
}
