#pragma once
// eOptionOpenFile: the "open file" line of the menu: it asks for the file browser, which the
// main dialog opens in the folder of the last file.

#include "ui/OptionDialog.h"

namespace xUi
{
class eOptionOpenFile : public eOptionDialog
{
public:
	eOptionOpenFile() : eOptionDialog("open file", 0) {}
};

eOptionOpenFile& OptionOpenFile();
} // namespace xUi
