#pragma once
// What the program should show, made by the headless machine with the same ROMs: its
// picture converted as the display converts it, with the interface layer over it while a
// dialog is shown; and the device's interface keys delivered through the handler as the
// main loop delivers them, so that the headless interface follows the same steps.

#include "tests/window/Frame.h"
#include "tools/runner/Headless.h"

namespace xTest
{
ePicture PictureOf(xTools::eHeadless& h);
// Presses and releases a key code of the device's buttons ('m' the menu, 'd' down, 'f'
// fire, ...), with one loop step after each.
void PressKey(xTools::eHeadless& h, char key);
} // namespace xTest
