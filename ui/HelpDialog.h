#pragma once
// eHelpDialog: the device's buttons and what they do, one line each, in the menu's place;
// the menu's "help" line opens it and 'm' goes back to the menu. It has no controls: the
// text is drawn once, on its full redraw.

#include "ui/Dialog.h"
#include "ui/OptionDialog.h"

namespace xUi
{
class eHelpDialog : public eDialog
{
public:
	void Init() override;
	void Update() override;

	static constexpr int LINE_CHARS = 48;
	// The text, line by line; null ends it.
	static const char* const* Lines();
};

// The menu's "help" line.
eOptionDialog& OptionHelp();
} // namespace xUi
