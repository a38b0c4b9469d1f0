#include "ui/FileOpenDialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Handler.h"
#include "ui/FileSelect.h"
#include "ui/Io.h"
#include "ui/List.h"

namespace xUi
{
namespace
{
bool IsSeparator(char c)
{
	return c == '/' || c == '\\';
}
} // namespace

eFileOpenDialog::eFileOpenDialog(const char* folder)
{
	const size_t n = std::min(std::strlen(folder), size_t(PATH_SIZE - 1));
	std::memcpy(path, folder, n);
	path[n] = '\0';
}

void eFileOpenDialog::Init()
{
	background = COLOR_PANEL;
	rect = {8, 8, 120, 180};
	list = new eList;
	list->rect = {6, 6, 106, 166};
	Insert(list);
	Refresh();
}

void eFileOpenDialog::Add(const char* name, bool folder)
{
	is_folder[list->Count()] = folder;
	list->Insert(name);
}

void eFileOpenDialog::Refresh()
{
	list->Clear();
	std::fill(std::begin(is_folder), std::end(is_folder), false);
	if(!xIo::PathIsRoot(path))
		Add("..", true);
	for(xIo::eFileSelect fs(path); fs.Valid() && list->Count() < MAX_ENTRIES; fs.Next())
	{
		const char* name = fs.Name();
		if(fs.IsDir() && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
			Add(name, true);
	}
	xPlatform::eHandler* h = xPlatform::Handler();
	for(xIo::eFileSelect fs(path); fs.Valid() && list->Count() < MAX_ENTRIES; fs.Next())
	{
		if(fs.IsFile() && h && h->CanOpenFile(fs.Name()))
			Add(fs.Name(), false);
	}
}

void eFileOpenDialog::Enter(const char* folder)
{
	const size_t n = std::strlen(path), f = std::strlen(folder);
	if(n + f + 1 >= size_t(PATH_SIZE))
		return;
	std::memcpy(path + n, folder, f);
	path[n + f] = '/';
	path[n + f + 1] = '\0';
	Refresh();
}

void eFileOpenDialog::Up()
{
	size_t n = std::strlen(path);
	if(n)
		path[--n] = '\0'; // the final separator
	size_t start = n;
	while(start > 0 && !IsSeparator(path[start - 1]))
		--start;
	const std::string left(path + start);
	path[start] = '\0';
	Refresh();
	list->Item(left.c_str());
}

void eFileOpenDialog::Choose(const char* file)
{
	const size_t n = std::strlen(path), f = std::strlen(file);
	if(n + f >= size_t(PATH_SIZE))
		return;
	std::memcpy(selected_path, path, n);
	std::memcpy(selected_path + n, file, f + 1);
	std::memcpy(path + n, file, f + 1);
	if(parent)
		parent->OnNotify(0, id);
}

void eFileOpenDialog::OnNotify(unsigned char, unsigned char)
{
	const int i = list->Selected();
	if(i < 0)
		return;
	const char* name = list->ItemText(i);
	if(!is_folder[i])
		Choose(name);
	else if(std::strcmp(name, "..") == 0)
		Up();
	else
	{
		const std::string folder(name); // Refresh frees the item
		Enter(folder.c_str());
	}
}
} // namespace xUi
