#pragma once
// eRecentFilesDialog: the files opened last (options/RecentFiles.h), newest first, one line
// each with the file's name. Choosing one posts the request to open
// it and tells the main dialog, which closes the dialog; with none the list says so and
// choosing its line only closes it. The "recent files" line of the menu opens it.

#include <string>
#include <vector>

#include "ui/Dialog.h"

namespace xUi
{
class eList;
class eOptionDialog;

class eRecentFilesDialog : public eDialog
{
public:
	void Init() override;
	void OnNotify(unsigned char n, unsigned char from) override;

	eList* List() const { return list; }

private:
	eList* list = nullptr;
	std::vector<std::string> files; // what the lines name, in their order
};

eOptionDialog& OptionRecentFiles();
} // namespace xUi
