#pragma once
// eFileOpenDialog: the file browser. It lists the sub-folders of `path` (with ".." above
// them except at the root) and then the files that the machine handler can open, in the
// order the folder yields them, at most 2000 entries. Choosing a folder enters it, ".."
// goes up and selects the folder just left, and choosing a file sets `selected_path` and
// tells the main dialog, which opens it.
//
// Paths are kept in 1024 bytes: a folder whose path would not fit is not entered, and a
// file whose path would not fit is not chosen.

#include "ui/Dialog.h"

namespace xUi
{
class eList;

class eFileOpenDialog : public eDialog
{
public:
	static constexpr int PATH_SIZE = 1024;
	static constexpr int MAX_ENTRIES = 2000;

	explicit eFileOpenDialog(const char* folder);
	void Init() override;
	void OnNotify(unsigned char n, unsigned char from) override;
	void Refresh();

	const char* Path() const { return path; }
	const char* SelectedPath() const { return selected_path; }
	eList* List() const { return list; }

private:
	void Add(const char* name, bool folder);
	void Enter(const char* folder);
	void Up();
	void Choose(const char* file);

	char path[PATH_SIZE] = {};
	eList* list = nullptr;
	bool is_folder[MAX_ENTRIES] = {};
	char selected_path[PATH_SIZE] = {};
};
} // namespace xUi
