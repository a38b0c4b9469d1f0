#include "options/OptionsFile.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "base/Report.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "io/AtomicFile.h"
#include "io/FileBytes.h"
#include "io/Io.h"

namespace xOptions
{
namespace
{
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Element names are option names with '_' for ' ' (and back). A name that does not fit
// the buffer is refused: no option name is anywhere near that long.
constexpr int NAME_SIZE = 256;

bool SwapChars(const char* from, char* to, char a, char b)
{
	const size_t n = std::strlen(from);
	if(n >= size_t(NAME_SIZE))
		return false;
	for(size_t i = 0; i <= n; ++i)
		to[i] = from[i] == a ? b : from[i];
	return true;
}

// Sets every option an element under "Options" names; false when there is no such element.
bool Apply(const XMLDocument& doc)
{
	const XMLElement* root = doc.FirstChildElement();
	const XMLElement* options = root ? root->FirstChildElement("Options") : nullptr;
	const XMLElement* e = options ? options->FirstChildElement() : nullptr;
	if(!e)
		return false;
	for(; e; e = e->NextSiblingElement())
	{
		char name[NAME_SIZE];
		if(!SwapChars(e->Name(), name, '_', ' '))
			continue;
		eOptionB* o = eOptionB::Find(name);
		if(!o)
			continue;
		const char* text = e->GetText();
		o->Value(text ? text : "");
	}
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
		o->Apply();
	return true;
}

// The folder part of a path, "" (the working directory) when it has none.
std::string FolderOf(const std::string& path)
{
	const size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* ShownPath(const char* path)
{
	return *path ? path : FILE_NAME;
}

bool ReadFile(const char* path)
{
	xIo::eFileBytes file;
	eLoadError why;
	if(!file.Read(path, MAX_FILE_SIZE, &why))
	{
		if(!file.Missing())
			ReportError("the settings in %s were not read: it %s", ShownPath(path), why.c_str());
		return false;
	}
	if(Read(reinterpret_cast<const char*>(file.Data()), file.Size(), &why))
		return true;
	if(!why.Empty())
		ReportError("the settings in %s were not read: %s", ShownPath(path), why.c_str());
	return false;
}

bool Write(XMLDocument& doc)
{
	doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\" "));
	XMLElement* root = doc.NewElement("Zorvexa");
	doc.InsertEndChild(root);
	XMLElement* options = doc.NewElement("Options");
	root->InsertEndChild(options);
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
	{
		char name[NAME_SIZE];
		if(!o->stored || !SwapChars(o->Name(), name, ' ', '_'))
			continue;
		XMLElement* e = doc.NewElement(name);
		const char* value = o->Value();
		e->InsertEndChild(doc.NewText(value ? value : ""));
		options->InsertEndChild(e);
	}
	const char* path = xIo::ProfilePath(FILE_NAME);
	xIo::eAtomicFile file(path);
	eLoadError why;
	if(!file.File())
		Fail(&why, "no file can be created in its folder: %s", file.Error());
	else if(doc.SaveFile(file.File()) != tinyxml2::XML_SUCCESS)
		Fail(&why, "writing failed");
	else if(file.Commit(&why))
		return true;
	ReportError("the settings could not be saved to %s: %s", ShownPath(path), why.c_str());
	return false;
}
} // namespace

bool Read(const char* text, size_t size, eLoadError* why)
{
	if(size > MAX_FILE_SIZE)
		return Fail(why, "it is larger than %zu KiB", MAX_FILE_SIZE >> 10);
	XMLDocument doc;
	const tinyxml2::XMLError error = doc.Parse(text, size);
	if(error == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)
		return Fail(why, "its elements are nested deeper than %d", TINYXML2_MAX_ELEMENT_DEPTH);
	if(error != tinyxml2::XML_SUCCESS)
		return Fail(why, "it is not well-formed XML (%s at line %d)", doc.ErrorName(), doc.ErrorLineNum());
	return Apply(doc);
}

void Load()
{
	eOptionB::SortByOrder();
	const char* path = xIo::ProfilePath(FILE_NAME);
	xIo::eAtomicFile::RemoveStale(FolderOf(xIo::eAtomicFile::Target(path)).c_str());
	try
	{
		ReadFile(path);
	}
	catch(const std::bad_alloc&)
	{
		ReportError("the settings in %s were not read: not enough memory", ShownPath(path));
	}
	xIo::eAtomicFile::RemoveStale(FolderOf(xPlatform::OpLastFile()).c_str());
}

bool Store()
{
	try
	{
		XMLDocument doc;
		return Write(doc);
	}
	catch(const std::bad_alloc&)
	{
		ReportError("the settings could not be saved to %s: not enough memory", ShownPath(xIo::ProfilePath(FILE_NAME)));
		return false;
	}
}
} // namespace xOptions
