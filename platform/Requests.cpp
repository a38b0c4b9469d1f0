#include "platform/Requests.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "base/Report.h"
#include "options/OptionState.h"
#include "options/OptionStateFolder.h"
#include "platform/BlankDisk.h"
#include "platform/Handler.h"

namespace xPlatform
{
namespace
{
// Whether a file of that name may be there: only "no such file" says it is not.
bool MayExist(const char* name)
{
	struct stat st;
	return stat(name, &st) == 0 || errno != ENOENT;
}

// The state commands work on the files of the game but leave the game as it is: the last
// file stays the image the user opened, so that the slots, the resume state and the button
// map keep following its name.
void SaveState(int slot, eHandler& handler)
{
	const char* name = SlotFileName(slot);
	if(!name)
		return ReportError("no state can be saved: %s", NoStateFileName());
	const std::string file = name;
	eLoadError why;
	if(!MakeStateFolder(file.c_str(), &why))
		return ReportError("cannot save state %d: %s", slot, why.c_str());
	if(handler.StoreState(file.c_str())) // a failure reports itself
		ReportNotice("state %d saved", slot);
}

void LoadState(int slot, eHandler& handler)
{
	const char* name = SlotFileName(slot);
	if(!name)
		return ReportError("no state can be loaded: %s", NoStateFileName());
	const std::string file = name;
	if(!MayExist(file.c_str()))
		return ReportError("slot %d is empty", slot);
	if(handler.OpenState(file.c_str())) // a failure reports itself
		ReportNotice("state %d loaded", slot);
}
} // namespace

void CarryOut(const eRequest& request, eHandler& handler)
{
	switch(request.kind)
	{
	case eRequest::OPEN_FILE: handler.OpenFile(request.file.c_str(), nullptr, 0); break;
	case eRequest::SAVE_STATE: SaveState(request.value, handler); break;
	case eRequest::LOAD_STATE: LoadState(request.value, handler); break;
	case eRequest::RESET: handler.DoAction(ACTION_RESET); break;
	case eRequest::TAPE_TOGGLE: handler.DoAction(ACTION_TAPE_TOGGLE); break;
	case eRequest::REWIND: handler.DoAction(ACTION_REWIND); break;
	case eRequest::PAUSE: handler.Pause(request.value != 0); break;
	case eRequest::KEY: handler.OnKey(char(request.value), request.flags); break;
	case eRequest::EJECT_TAPE: handler.DoAction(ACTION_EJECT_TAPE); break;
	case eRequest::EJECT_DISK: handler.DoAction(ACTION_EJECT_DISK); break;
	case eRequest::NEW_DISK: InsertBlankDisk(handler); break;
	case eRequest::FAST_FORWARD: handler.FastForward(int(request.flags), request.value != 0); break;
	}
}

void CarryOutWaiting(eHandler& handler)
{
	for(eRequest r; TakeRequest(&r);)
		CarryOut(r, handler);
}
} // namespace xPlatform
