#pragma once
// eFileOpenDialog: the file browser. Its first line shows the folder (cut from the left when
// long); below it, ".." (except at the root), the sub-folders and then the files that the
// machine handler can open, each group sorted without regard to case, at most 2000 entries;
// names starting with '.' are hidden. Choosing a folder enters it, ".." goes up and selects
// the folder just left, and choosing a file sets `selected_path` and tells the main dialog,
// which opens it. A highlighted name too long for its line is offered in full as Hint().
//
// StartFolder() is where the browser opens: the folder it last showed while the program
// runs, else the last file's folder, else the working directory.
//
// Paths are kept in 1024 bytes: a folder whose path would not fit is not entered, and a
// file whose path would not fit is not chosen.

#include <string>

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
	void Update() override;
	void OnNotify(unsigned char n, unsigned char from) override;
	void Refresh();

	// The highlighted name when the list cuts it, else null.
	const char* Hint() const;
	static std::string StartFolder();
	// Forgets the folder last shown (for tests).
	static void ForgetFolder();
	// Which files the browser lists: those whose name `can_open` accepts; with none given
	// (null), no file at all.
	using eCanOpen = bool (*)(const char* name);
	static void CanOpen(eCanOpen can_open);

	const char* Path() const { return path; }
	const char* SelectedPath() const { return selected_path; }
	eList* List() const { return list; }

private:
	void Add(const char* name, bool folder);
	void DrawPath();
	void Enter(const char* folder);
	void Up();
	void Choose(const char* file);

	char path[PATH_SIZE] = {};
	eList* list = nullptr;
	bool is_folder[MAX_ENTRIES] = {};
	char selected_path[PATH_SIZE] = {};
	bool path_drawn = false;
};
} // namespace xUi
