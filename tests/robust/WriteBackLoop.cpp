// robust_write_back_loop DIR MODE IMAGE: the disk write-back of the program in DIR, for the
// kill test.
//   loop   start as the program does, open IMAGE into drive A, then change a sector and
//          write the disk back over and over, a byte on standard output after each one,
//          until killed
//   start  start as the program does and open IMAGE (which clears what a killed write-back
//          left beside it), then stop

#include <unistd.h>

#include <cstring>

#include "disk/DiskWriteBack.h"
#include "disk/Fdd.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "platform/VazezeHandler.h"
#include "tools/runner/Headless.h"

int main(int argc, char** argv)
{
	if(argc != 4 || chdir(argv[1]) != 0)
		return 2;
	xPlatform::OpLastFile("/");
	xTools::eHeadless system;
	if(!system.Handler().OpenFile(argv[3], nullptr, 0))
		return 3;
	if(std::strcmp(argv[2], "start") == 0)
		_exit(0);
	eFdd* drive = system.Machine().Device<eWD1793>(DEVICE_WD1793)->Drive(0);
	for(unsigned i = 0;; ++i)
	{
		byte sector[256];
		std::memset(sector, int(1 + i % 2), sizeof(sector));
		drive->WriteSector(2, 1, 1, sector);
		drive->MarkChanged(1);
		if(xDisk::WriteBack(drive, 0) != xDisk::WRITE_BACK_SAVED)
			return 4;
		if(write(1, "w", 1) != 1)
			return 5;
	}
}
