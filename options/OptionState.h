#pragma once
// eOptionState: the base of the "save state" and "load state" commands. Both work on the
// snapshot named after the last file: its extension replaced by ".sna".

#include "options/OptionB.h"

namespace xPlatform
{
class eOptionState : public xOptions::eOptionB
{
public:
	// The snapshot name in a static buffer of 1024 bytes, valid until the next call; null
	// when the last file is empty, ends with a separator, has no extension after its last
	// separator, or would not fit with ".sna".
	const char* SnapshotName() const;
	// Why SnapshotName gives none, for the user.
	const char* NoSnapshotName() const;

protected:
	eOptionState() : eOptionB(true, false) {}
};
} // namespace xPlatform
