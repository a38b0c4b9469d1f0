#pragma once
// How the handler carries out the requests the front end posts (base/Request.h): each
// through the handler's own interface, at the frame boundary where the handler takes
// them, with its outcome on the status line.

#include "base/Request.h"

namespace xPlatform
{
class eHandler;

// Carries out `request` with `handler`.
void CarryOut(const eRequest& request, eHandler& handler);
// Carries out every request posted, oldest first, until none is left.
void CarryOutWaiting(eHandler& handler);
inline void CarryOutRequests(eHandler& handler)
{
	if(RequestsWaiting())
		CarryOutWaiting(handler);
}
} // namespace xPlatform
