#pragma once
// The SDL window: the handler's picture with the user-interface layer over it, converted by
// platform/Video.h's converter.

namespace xPlatform
{
bool InitVideo();
// Shows the picture when it may have changed: after a new frame, or while the UI layer is
// shown or has just gone. Rows that did not change are neither converted nor sent.
void UpdateScreen(bool new_frame);
// The next UpdateScreen sends the whole picture (the window was uncovered).
void RedrawScreen();
void DoneVideo();
} // namespace xPlatform
