#include "options/OptionsFile.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

#include "options/OptionB.h"
#include "ui/AtomicFile.h"
#include "ui/Io.h"

namespace xOptions
{
namespace
{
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
} // namespace

bool Read(const TiXmlDocument& doc)
{
	const TiXmlElement* root = doc.FirstChildElement();
	const TiXmlElement* options = root ? root->FirstChildElement("Options") : nullptr;
	const TiXmlElement* e = options ? options->FirstChildElement() : nullptr;
	if(!e)
		return false;
	for(; e; e = e->NextSiblingElement())
	{
		char name[NAME_SIZE];
		if(!SwapChars(e->Value(), name, '_', ' '))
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

void Load()
{
	eOptionB::SortByOrder();
	TiXmlDocument doc;
	if(!doc.LoadFile(xIo::ProfilePath(FILE_NAME)))
		return;
	Read(doc);
}

bool Store()
{
	TiXmlDocument doc;
	doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
	TiXmlElement* root = new TiXmlElement("Zorvexa");
	doc.LinkEndChild(root);
	TiXmlElement* options = new TiXmlElement("Options");
	root->LinkEndChild(options);
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
	{
		char name[NAME_SIZE];
		if(!o->stored || !SwapChars(o->Name(), name, ' ', '_'))
			continue;
		TiXmlElement* e = new TiXmlElement(name);
		const char* value = o->Value();
		e->LinkEndChild(new TiXmlText(value ? value : ""));
		options->LinkEndChild(e);
	}
	const char* path = xIo::ProfilePath(FILE_NAME);
	xIo::eAtomicFile file(path);
	if(file.File() && doc.SaveFile(file.File()) && file.Commit())
		return true;
	std::fprintf(stderr, "zorvexa: the settings could not be saved to %s\n", *path ? path : FILE_NAME);
	return false;
}
} // namespace xOptions
