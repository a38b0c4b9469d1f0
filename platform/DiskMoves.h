#pragma once
// A disk whose changes went into a new image (NAME.trd beside the SCL or ZIP it came from,
// or beside an image replaced on disk) now lives in that image: when the file it came from
// is the last file, the new image becomes the last file, so that resume and the state
// slots reopen the disk with the changes, not the original without them.

namespace xPlatform
{
// Lets the disk write-back report its moves here (once, at start-up).
void FollowDiskMoves();
} // namespace xPlatform
