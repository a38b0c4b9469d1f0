#pragma once
// Requests: what the user asks of the machine from the menu, the dialogs and the on-screen
// keyboard, the other way of the report channel (base/Report.h). The front end posts a
// request and goes on; the handler takes every request at the start of its next loop step,
// the frame boundary, carries it out in the order posted and says how it went on the status
// line. Nothing above the handler calls it.
//
//   PostRequest({eRequest::OPEN_FILE, "/games/jet.tap"});
//   PostRequest({eRequest::SAVE_STATE, "", OpStateSlot()});
//   ... the handler:  for(eRequest r; TakeRequest(&r);) CarryOut(r);
//
// A new request is a new kind here and a case where the handler carries them out
// (platform/Requests.cpp). Everything runs on the main thread.

#include <string>

#include "base/Types.h"

struct eRequest
{
	enum eKind
	{
		OPEN_FILE,	 // file: the file to open (the browser's choice)
		SAVE_STATE,	 // value: the slot (1-9) to save the machine into, named after the last file
		LOAD_STATE,	 // value: the slot to load the machine from
		RESET,
		TAPE_TOGGLE, // start the tape when stopped, stop it when playing
		REWIND,		 // the machine a few seconds further back
		PAUSE,		 // value: 1 pauses, 0 goes on
		KEY,		 // value: the key, flags: its flags (a key of the on-screen keyboard)
		EJECT_TAPE,
		EJECT_DISK,	 // the disk of the drive the "drive" option names
		NEW_DISK,	 // a blank disk beside the last file, into that drive
		FAST_FORWARD, // value: 1 asks for more speed, 0 stops; flags: who asks (buttons, menu)
	};
	eKind kind;
	std::string file = {};
	int value = 0;
	dword flags = 0;
};

// Who asks for fast-forward (the flags of FAST_FORWARD): the machine runs fast while any asks.
enum eFastForwardSource
{
	FAST_FORWARD_BUTTONS = 1, // TAB and BACKSPACE held together
	FAST_FORWARD_MENU = 2,	  // the menu's line
};

// How many requests wait; read inline, since the handler looks at every frame boundary.
inline unsigned requests_waiting = 0;
inline bool RequestsWaiting()
{
	return requests_waiting != 0;
}

void PostRequest(eRequest request);
// The oldest request posted and not yet taken, into `request`; false when there is none.
bool TakeRequest(eRequest* request);
// Forgets every request not taken (a new run, a test's start).
void DropRequests();
