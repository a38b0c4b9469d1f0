#pragma once
// eTapeBlocksDialog: the tape's blocks for the user to move the tape. Its list holds
// "rewind", then one line per block of the inserted tape: its number and its name (a text
// of the tape, a header's file name, or the kind of block), the current block marked with
// '>'. Choosing "rewind" stops the tape at block 1, choosing a block stops it at that
// block; either way the dialog tells the main dialog, which closes it. The next start of
// the tape (the menu's "tape" line, or a loader's own) plays from there.
//
// The tape is the one of the machine that the handler runs (xPlatform::OpMachine); with no tape inserted the list
// says so and choosing its line only closes the dialog.

#include "ui/Dialog.h"

class eTape;

namespace xUi
{
class eList;

class eTapeBlocksDialog : public eDialog
{
public:
	void Init() override;
	void OnNotify(unsigned char n, unsigned char from) override;

	eList* List() const { return list; }
	// The recorder of the handler's machine, or null (no machine).
	static eTape* Tape();

private:
	eList* list = nullptr;
};
} // namespace xUi
