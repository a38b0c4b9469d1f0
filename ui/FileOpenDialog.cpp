/*
 * Browses folders by keeping the current folder as text ending in a separator and rebuilding the
 * list from it. A press in the list arrives at OnNotify, which enters a folder, goes up or chooses
 * a file. Enter and Up edit `path` and call Refresh, which reads the folder, sorts the names and
 * refills the list. `is_folder` runs parallel to the list items, so both must be filled together.
 * Refresh also records the folder in `last_shown`, from which StartFolder can reopen it.
 */
#include "ui/FileOpenDialog.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "options/MachineOptions.h"
#include "ui/Font.h"
#include "ui/FileSelect.h"
#include "io/Io.h"
#include "io/Path.h"
#include "ui/ListControl.h"
#include "ui/Screen.h"

namespace xUi
{
namespace
{
std::string last_shown; // the folder the browser last showed, while the program runs
eFileOpenDialog::eCanOpen can_open = nullptr;

bool CaseLess(const std::string& a, const std::string& b)
{
	// Names that differ only in case are ordered by their bytes, so "Game" comes before "game" and
	// the order does not depend on how the folder was read.
	const int c = strcasecmp(a.c_str(), b.c_str());
	return c ? c < 0 : a < b;
}

bool FolderExists(const std::string& folder)
{
	DIR* d = opendir(folder.c_str());
	if(d)
		closedir(d);
	return d != nullptr;
}

// The folder part of the last file, or "" when no file has been opened yet.
std::string LastFileFolder()
{
	const char* last = xPlatform::OpLastFile();
	if(!last || !*last || xIo::PathIsRoot(last))
		return "";
	const std::string folder = xPlatform::OpLastFolder();
	// Names are appended to the folder without adding a separator, so a folder that does not end
	// in one is refused.
	return !folder.empty() && xIo::IsSeparator(folder.back()) ? folder : "";
}

// The layout: the folder's line at the top, the list under it.
constexpr int MARGIN = 6;
constexpr xUi::eRect DIALOG = {8, 8, 312, 180};
} // namespace

std::string eFileOpenDialog::StartFolder()
{
	for(const std::string& folder : {last_shown, LastFileFolder()})
	{
		// A folder of PATH_SIZE bytes or more would be cut by the constructor and name another
		// place.
		if(!folder.empty() && folder.size() < size_t(PATH_SIZE) && FolderExists(folder))
			return folder;
	}
	return xIo::WorkingFolder();
}

void eFileOpenDialog::ForgetFolder()
{
	last_shown.clear();
}

void eFileOpenDialog::CanOpen(eCanOpen test)
{
	can_open = test;
}

eFileOpenDialog::eFileOpenDialog(const char* folder)
{
	const size_t n = std::min(std::strlen(folder), size_t(PATH_SIZE - 1));
	std::memcpy(path, folder, n);
	path[n] = '\0';
}

void eFileOpenDialog::Init()
{
	// Set before Insert, which copies the background to the list.
	background = COLOR_PANEL;
	rect = DIALOG;
	const int h = FontSize().second;
	list = new eList;
	list->rect = {MARGIN, MARGIN + h + 2, DIALOG.Width() - MARGIN, DIALOG.Height() - MARGIN};
	Insert(list);
	Refresh();
}

void eFileOpenDialog::Update()
{
	// eDialog::Update clears `changed` and its fill wipes the folder's line, so the flag is read
	// first.
	const bool full = changed;
	eDialog::Update();
	if(full || !path_drawn)
		DrawPath();
}

void eFileOpenDialog::DrawPath()
{
	const auto [w, h] = FontSize();
	const eRect line = {rect.left + MARGIN, rect.top + MARGIN, rect.right - MARGIN, rect.top + MARGIN + h};
	DrawRect(line, background);
	const size_t chars = w > 0 ? size_t(line.Width() / w) : 0;
	const size_t n = std::strlen(path);
	std::string shown = path;
	// Keeps the end of the path: with room for 48 characters, a path of 60 is shown as ".." and
	// its last 46.
	if(n > chars && chars > 2)
		shown = ".." + shown.substr(n - (chars - 2));
	DrawText(line, shown.c_str());
	path_drawn = true;
}

const char* eFileOpenDialog::Hint() const
{
	const int i = list ? list->Selected() : -1;
	const int w = FontSize().first;
	if(i < 0 || w <= 0)
		return nullptr;
	const char* name = list->ItemText(i);
	return int(std::strlen(name)) * w > list->rect.Width() ? name : nullptr;
}

void eFileOpenDialog::Add(const char* name, bool folder)
{
	if(list->Count() >= MAX_ENTRIES)
		return;
	// Count() before the insertion is the index the new item will get.
	is_folder[list->Count()] = folder;
	list->Insert(name);
}

void eFileOpenDialog::Refresh()
{
	list->Clear();
	std::fill(std::begin(is_folder), std::end(is_folder), false);
	path_drawn = false;
	last_shown = path;
	if(!xIo::PathIsRoot(path))
		Add("..", true);
	std::vector<std::string> folders, files;
	// The walker reads `path` through a pointer at each step, so `path` must stay unchanged during
	// the loop.
	for(xIo::eFileSelect fs(path); fs.Valid(); fs.Next())
	{
		const char* name = fs.Name();
		// This also skips the folder's own "." and ".."; the ".." line was added above, ahead of
		// the sorted names.
		if(name[0] == '.')
			continue;
		if(fs.IsDir())
			folders.push_back(name);
		else if(fs.IsFile() && can_open && can_open(name))
			files.push_back(name);
	}
	std::sort(folders.begin(), folders.end(), CaseLess);
	std::sort(files.begin(), files.end(), CaseLess);
	for(const std::string& f : folders)
		Add(f.c_str(), true);
	for(const std::string& f : files)
		Add(f.c_str(), false);
}

void eFileOpenDialog::Enter(const char* folder)
{
	const size_t n = std::strlen(path), f = std::strlen(folder);
	// Room is needed for the separator and the terminator: after a path of 1000 bytes a name of 22
	// fits, with the terminator in byte 1023, and one of 23 does not.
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
	// From "/games/z/" the final separator is already gone; the scan stops after "/games/",
	// leaving "z" as the name to select once the list is rebuilt.
	while(start > 0 && !xIo::IsSeparator(path[start - 1]))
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
	// f + 1 bytes take the terminator along, which the check above left room for.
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
