#pragma once
// eOptionState: the base of the "save state" and "load state" commands. Both work on the
// snapshot of the chosen slot, named after the last file: its extension replaced by ".sna"
// (slot 1) or by "-n.sna" (slot n), or ".szx" and "-n.szx" when "state format" says szx,
// in the folder "state files" chooses (options/OptionStateFolder.h).
// The names are made here; the handler stores and loads the states (platform/Requests.cpp).

#include "options/OptionB.h"

namespace xPlatform
{
// The name of a state file of the last file: its extension replaced by `suffix` and
// the state format's extension, in the folder the "state files" option says ("-2" gives
// /games/zorvexa/jet-2.sna for /games/jet.tap). In a static buffer of 1024 bytes,
// valid until the next call; null when the last file is empty, ends with a separator, has
// no extension after its last separator, or the name would not fit.
const char* StateFileName(const char* suffix);
// Save slot n (1 to 9): NAME.sna for slot 1, NAME-n.sna for the others.
const char* SlotFileName(int slot);
// Why StateFileName gives none, for the user.
const char* NoStateFileName();

class eOptionState : public xOptions::eOptionB
{
public:
	// The snapshot name of slot 1 (StateFileName("")).
	const char* SnapshotName() const;

protected:
	eOptionState() : eOptionB(true, false) {}
};
} // namespace xPlatform
