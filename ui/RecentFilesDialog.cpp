/*
 * Lists the recent files by base name and keeps the unshortened names in the same order, so that a
 * line's index finds the file to request.
 */
#include "ui/RecentFilesDialog.h"

#include "base/Request.h"
#include "io/Path.h"
#include "options/RecentFiles.h"
#include "ui/ListControl.h"
#include "ui/OptionDialog.h"

namespace xUi
{
namespace
{
eOptionDialog op_recent_files("recent files", 7);
} // namespace

eOptionDialog& OptionRecentFiles()
{
	return op_recent_files;
}

void eRecentFilesDialog::Init()
{
	background = COLOR_PANEL;
	rect = {8, 8, 312, 180};
	list = new eList;
	list->rect = {6, 6, 298, 166};
	Insert(list);
	files = xPlatform::OpRecentFiles();
	if(files.empty())
	{
		list->Insert("no recent files");
		return;
	}
	for(const std::string& name : files)
		list->Insert(xIo::BaseName(name.c_str()));
}

void eRecentFilesDialog::OnNotify(unsigned char, unsigned char)
{
	const int i = list->Selected();
	if(i < 0)
		return;
	if(size_t(i) < files.size())
		PostRequest({eRequest::OPEN_FILE, files[size_t(i)]});
	if(parent)
		parent->OnNotify(0, id);
}
} // namespace xUi
