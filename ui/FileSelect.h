#pragma once
// eFileSelect: walks the entries of one folder in the order the operating system returns
// them ("." and ".." included, nothing sorted or filtered) and tells folders from regular
// files, following symbolic links. An entry whose status cannot be read (a dangling link,
// or a path longer than the 1024-byte buffer) is neither folder nor file.
//
//   for(xIo::eFileSelect fs("/games/"); fs.Valid(); fs.Next())
//       if(fs.IsFile()) ... fs.Name() ...
//
// The folder text is kept by pointer, not copied, and must end with '/'.

namespace xIo
{
class eFileSelectI;

class eFileSelect
{
public:
	explicit eFileSelect(const char* folder);
	~eFileSelect();
	eFileSelect(const eFileSelect&) = delete;
	eFileSelect& operator=(const eFileSelect&) = delete;

	bool Valid() const;
	const char* Name() const;
	bool IsDir() const;
	bool IsFile() const;
	void Next();

private:
	eFileSelectI* impl;
};
} // namespace xIo
