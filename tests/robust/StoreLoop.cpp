// robust_store_loop DIR MODE: the program's stores in DIR, for the kill test.
//   loop   start as the program does, then store the options, the state and a screenshot
//          over and over until killed, writing one byte to standard output as each store
//          begins, so that the test can choose its moment among the stores
//   start  start as the program does (reading the options file, which clears what a killed
//          run left) and stop at once

#include <unistd.h>

#include <cstring>

#include "options/MachineOptions.h"
#include "options/OptionsFile.h"
#include "platform/Screenshot.h"
#include "platform/VazezeHandler.h"

int main(int argc, char** argv)
{
	if(argc != 3 || chdir(argv[1]) != 0)
		return 2;
	xPlatform::OpLastFile("/");
	xPlatform::eVazezeHandler handler;
	handler.OnInit();
	if(std::strcmp(argv[2], "start") == 0)
		_exit(0);
	// The options go first: the next start clears the folder of the last file they name, so
	// a temporary file in shots/ is only ever left once they name shots/game.tap (a slow
	// build killed early would otherwise leave its first stores where no start looks).
	xPlatform::OpLastFile("shots/game.tap");
	const auto begins = [] {
		if(write(1, "s", 1) != 1)
			_exit(3);
	};
	for(;;)
	{
		begins();
		xOptions::Store();
		begins();
		handler.StoreFile("shots/game.sna");
		begins();
		xPlatform::TakeScreenshot();
	}
}
