#include "ui/TapeBlocksDialog.h"

#include <cstdio>
#include <string>

#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "tape/Tape.h"
#include "ui/ListControl.h"

namespace xUi
{
eTape* eTapeBlocksDialog::Tape()
{
	eVazeze* machine = xPlatform::OpMachine();
	return machine ? machine->Device<eTape>(DEVICE_TAPE) : nullptr;
}

void eTapeBlocksDialog::Init()
{
	background = COLOR_PANEL;
	rect = {8, 8, 312, 180};
	list = new eList;
	list->rect = {6, 6, 298, 166};
	Insert(list);
	eTape* tape = Tape();
	if(!tape || !tape->Inserted())
	{
		list->Insert("no tape");
		return;
	}
	list->Insert("rewind");
	const int current = tape->CurrentBlock();
	for(int b = 0; b < tape->BlockCount() && list->Count() < eList::MAX_ITEMS; ++b)
	{
		char line[64];
		// Block 0 is shown as 1, which is also its line in the list; snprintf cuts a long name to
		// fit the buffer.
		std::snprintf(line, sizeof(line), "%c%3d %s", b == current ? '>' : ' ', b + 1, tape->BlockName(b).c_str());
		list->Insert(line);
	}
	// The current block is the line to start from.
	if(current + 1 < list->Count())
		list->Item(list->ItemText(current + 1));
}

void eTapeBlocksDialog::OnNotify(unsigned char, unsigned char)
{
	const int i = list->Selected();
	eTape* tape = Tape();
	if(i < 0)
		return;
	if(tape && tape->Inserted())
	{
		if(i == 0)
			tape->Rewind();
		else
			tape->Select(i - 1);
	}
	if(parent)
		parent->OnNotify(0, id);
}
} // namespace xUi
