#pragma once
// The "hobeta" option: where an opened Hobeta file goes, onto a new blank disk ("new disk",
// the default) or into the disk already in the drive ("add to disk").

namespace xPlatform
{
bool OpHobetaAddsToDisk();
} // namespace xPlatform
