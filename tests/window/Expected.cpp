/*
 * Turns the headless machine's screen and interface layer into a comparable picture, and feeds it
 * key presses.
 */
#include "tests/window/Expected.h"

#include "options/MachineOptions.h"
#include "platform/Handler.h"
#include "platform/VazezeHandler.h"

namespace xTest
{
ePicture PictureOf(xTools::eHeadless& h)
{
	ePicture p;
	xPlatform::ConvertScreen(h.Handler().ScreenData(), h.Handler().UiScreenData(), p.pixels.data(),
		ePicture::WIDTH * 2);
	return p;
}

void PressKey(xTools::eHeadless& h, char key)
{
	using namespace xPlatform;
	h.Handler().OnKey(key, OpJoyKeyFlags() | KEY_FLAG_DOWN);
	// The key must stay down for a frame before its release.
	h.RunFrames(1);
	h.Handler().OnKey(key, OpJoyKeyFlags());
	h.RunFrames(1);
}
} // namespace xTest
