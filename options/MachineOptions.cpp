#include "options/MachineOptions.h"

#include <cstdio>

#include "platform/Handler.h"

// Until the option objects exist these hold the options' defaults: Kempston joystick,
// sound from the AY, no quit request, last file "/".
namespace xPlatform
{
namespace
{
bool quit = false;
char last_file[1024] = "/";
} // namespace

dword OpJoyKeyFlags()
{
	return KEY_FLAG_KEMPSTON;
}

int OpSound()
{
	return 1;
}

bool OpQuit()
{
	return quit;
}

void OpQuit(bool on)
{
	quit = on;
}

const char* OpLastFile()
{
	return last_file;
}

void OpLastFile(const char* name)
{
	std::snprintf(last_file, sizeof(last_file), "%s", name);
}
} // namespace xPlatform
