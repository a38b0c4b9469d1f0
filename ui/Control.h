#pragma once
// eControl: the base of every control of the user interface, a tree rooted at the desktop.
// A control keeps its rectangle relative to its parent; ScreenRect adds the ancestors'
// offsets. Each frame Update draws what changed since the last one (`changed` asks for a
// full redraw; the focus is redrawn when it differs from what was drawn). OnKey gets one key
// and says whether it was used. Notify reports an event to the control's own OnNotify with
// its id, and OnNotify passes it up to the parent unless a control handles it.
//
// Keys: 'u', 'd', 'l', 'r' directions, 'e' and 'f' press, ' ' latch, 'k' and 'm' for the
// main dialog, 0 for the release of the held key; flags are the handler's key flags.

#include "base/Types.h"
#include "ui/RGBAColor.h"
#include "ui/Rect.h"

namespace xUi
{
class eControl
{
public:
	eControl() = default;
	virtual ~eControl() = default;
	eControl(const eControl&) = delete;
	eControl& operator=(const eControl&) = delete;

	// Called once by the parent's Insert, with parent and background set.
	virtual void Init() {}
	virtual void Update();
	virtual bool OnKey(char key, unsigned int flags) = 0;
	virtual void Notify(unsigned char n) { OnNotify(n, id); }
	virtual void OnNotify(unsigned char n, unsigned char from);

	eRect ScreenRect() const;

	static constexpr byte NO_ID = 255;

	eRect rect;
	eControl* parent = nullptr;
	bool changed = true;
	bool focused = false;
	bool drawn_focus = false;
	eRGBAColor background;
	byte id = NO_ID;
};
} // namespace xUi
