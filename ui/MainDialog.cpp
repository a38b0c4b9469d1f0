/*
 * Keeps at most one child dialog and swaps it by destroying the old one before inserting the new.
 * The keyboard and menu toggle straight from a key, while the other dialogs are asked for through
 * flags on menu options, which Update polls and clears. Children report through OnNotify, which
 * turns a chosen file or a key into a posted request.
 */
#include "ui/MainDialog.h"

#include "base/KeyFlags.h"
#include "base/Request.h"
#include "options/MachineOptions.h"
#include "ui/FileOpenDialog.h"
#include "ui/KeysDialog.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/Menu.h"
#include "ui/HelpDialog.h"
#include "ui/OptionOpenFile.h"
#include "ui/OptionTapeBlocks.h"
#include "ui/RecentFilesDialog.h"
#include "ui/TapeBlocksDialog.h"

namespace xUi
{
void eMainDialog::Show(eControl* c, byte kind)
{
	c->id = kind;
	Insert(c);
}

template<class T> void eMainDialog::Toggle(byte kind)
{
	// Read before the children are destroyed, since the old dialog's id is gone afterwards; 'm' on
	// an open menu therefore only closes it.
	const bool was_shown = Shown() && Shown()->id == kind;
	DestroyChildren();
	if(!was_shown)
		Show(new T, kind);
}

bool eMainDialog::OnKey(char key, unsigned int flags)
{
	switch(key)
	{
	case 'k': Toggle<eKeyboard>(ID_KEYBOARD); return true;
	case 'm': Toggle<eMenu>(ID_MENU); return true;
	}
	return eDialog::OnKey(key, flags);
}

void eMainDialog::OnNotify(unsigned char, unsigned char from)
{
	using namespace xPlatform;
	eControl* shown = Shown();
	if(!shown || shown->id != from)
		return;
	if(from == ID_FILE_OPEN)
	{
		// Until Update closes the browser a second choice is dropped, so one browser posts one
		// file.
		if(close_request)
			return;
		PostRequest({eRequest::OPEN_FILE, static_cast<eFileOpenDialog*>(shown)->SelectedPath()});
		// The notifying child is still on the call stack, so destroying it is left to Update.
		close_request = true;
	}
	else if(from == ID_TAPE_BLOCKS || from == ID_RECENT_FILES)
		close_request = true;
	else if(from == ID_KEYBOARD)
	{
		const eKeyboard* k = static_cast<eKeyboard*>(shown);
		dword flags = KEY_FLAG_BYPASS_UI;
		if(k->key_pressed)
			flags |= KEY_FLAG_DOWN;
		if(k->caps)
			flags |= KEY_FLAG_SHIFT;
		if(k->symbol)
			flags |= KEY_FLAG_ALT;
		PostRequest({eRequest::KEY, "", k->key, flags});
	}
}

const char* eMainDialog::Hint() const
{
	const eControl* shown = Shown();
	return shown && shown->id == ID_FILE_OPEN ? static_cast<const eFileOpenDialog*>(shown)->Hint() : nullptr;
}

void eMainDialog::Update()
{
	eDialog::Update();
	// Closing comes before the open requests; the other way round it would destroy a dialog opened
	// in this same update. If several requests are set, the last one handled stays.
	if(close_request)
	{
		close_request = false;
		DestroyChildren();
	}
	eOptionOpenFile& open_file = OptionOpenFile();
	if(open_file.open_request)
	{
		open_file.open_request = false;
		DestroyChildren();
		Show(new eFileOpenDialog(eFileOpenDialog::StartFolder().c_str()), ID_FILE_OPEN);
	}
	if(OptionTapeBlocks().request)
	{
		OptionTapeBlocks().request = false;
		DestroyChildren();
		Show(new eTapeBlocksDialog, ID_TAPE_BLOCKS);
	}
	if(OptionHelp().open_request)
	{
		OptionHelp().open_request = false;
		DestroyChildren();
		Show(new eHelpDialog, ID_HELP);
	}
	if(OptionRecentFiles().open_request)
	{
		OptionRecentFiles().open_request = false;
		DestroyChildren();
		Show(new eRecentFilesDialog, ID_RECENT_FILES);
	}
	eOptionDialog& keys = OptionKeys();
	if(keys.open_request)
	{
		keys.open_request = false;
		DestroyChildren();
		Show(new eKeysDialog, ID_KEYS);
	}
}
} // namespace xUi
