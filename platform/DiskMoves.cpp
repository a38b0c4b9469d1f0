/*
 * Compares a moved disk's old name with the last file and stores the new name on a match.
 */
#include "platform/DiskMoves.h"

#include <string>

#include "disk/DiskWriteBack.h"
#include "options/MachineOptions.h"

namespace xPlatform
{
namespace
{
void Moved(const std::string& from, const std::string& to)
{
	if(from == OpLastFile())
		OpLastFile(to.c_str());
}
} // namespace

void FollowDiskMoves()
{
	xDisk::OnMoved(Moved);
}
} // namespace xPlatform
