#pragma once
// The main loop's rest on an X display: it waits on the connection SDL reads its events
// from, so a button (or any event) ends the rest at once, and a rest that ran its course
// says that nothing came, which spares the loop its look at the events. On another display
// (a framebuffer) there is nothing to wait on and the rest is a plain sleep.
//
//   if(InitInputWait()) ...the loop may rest long...   // after the video mode is set
//   const bool came = RestForInput(until);

#include "platform/AudioPacer.h"

namespace xPlatform
{
// Finds SDL's X connection; false when the display is not an X one.
bool InitInputWait();
// Rests until `until` or until input arrives; false when the rest ran its course without
// any (true also when it could not be told: a plain sleep).
bool RestForInput(eAudioPacer::eTime until);
} // namespace xPlatform
