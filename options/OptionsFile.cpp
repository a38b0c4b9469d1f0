#include "options/OptionsFile.h"

#include <tinyxml2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/Report.h"
#include "options/MachineOptions.h"
#include "options/OptionB.h"
#include "io/AtomicFile.h"
#include "io/FileBytes.h"
#include "io/Io.h"
#include "io/Path.h"

namespace xOptions
{
namespace
{
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Element names are option names with '_' for ' ' (and back). A name that does not fit
// the buffer is refused: no option name is anywhere near that long.
constexpr int NAME_SIZE = 256;

// An option name must hold no '_' of its own: it would come back from the file as a space, and
// Find would miss the option.
bool SwapChars(const char* from, char* to, char a, char b)
{
	const size_t n = std::strlen(from);
	if(n >= size_t(NAME_SIZE))
		return false;
	// Runs to n inclusive so that the terminating zero is copied too.
	for(size_t i = 0; i <= n; ++i)
		to[i] = from[i] == a ? b : from[i];
	return true;
}

// A character reference's character, as UTF-8.
void AppendUtf8(unsigned long code, std::string* out)
{
	if(code < 0x80)
		*out += char(code);
	else if(code < 0x800)
		*out += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
	else if(code < 0x10000)
		*out += {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
	else
		*out += {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)), char(0x80 | ((code >> 6) & 0x3F)),
			char(0x80 | (code & 0x3F))};
}

// The five entities of XML and character references, as a text of the file holds them;
// false for a '&' that starts none.
bool DecodeEntities(const std::string& in, std::string* out)
{
	static const struct
	{
		const char* name;
		char c;
	} named[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
	for(size_t i = 0; i < in.size(); ++i)
	{
		if(in[i] != '&')
		{
			*out += in[i];
			continue;
		}
		bool found = false;
		for(const auto& e : named)
		{
			if(in.compare(i + 1, std::strlen(e.name), e.name) == 0)
			{
				*out += e.c;
				i += std::strlen(e.name);
				found = true;
				break;
			}
		}
		if(found)
			continue;
		const size_t semi = in.find(';', i);
		if(in.compare(i, 2, "&#") != 0 || semi == std::string::npos || semi > i + 10)
			return false;
		const bool hex = in[i + 2] == 'x';
		char* end = nullptr;
		const unsigned long code = std::strtoul(in.c_str() + i + (hex ? 3 : 2), &end, hex ? 16 : 10);
		if(end != in.c_str() + semi || code == 0 || code > 0x10FFFF)
			return false;
		AppendUtf8(code, out);
		i = semi;
	}
	return true;
}

// Gives an option the text of its element; false when the option has a value and did not
// take this one (a text outside its list). An empty text is no mistake: it keeps a list's
// value and empties a text.
bool Take(const char* element, const char* text)
{
	char name[NAME_SIZE];
	if(!SwapChars(element, name, '_', ' '))
		return true;
	eOptionB* o = eOptionB::Find(name);
	if(!o)
		return true;
	o->Value(text);
	const char* now = o->Value();
	return !*text || !now || std::strcmp(now, text) == 0;
}

void ApplyAll()
{
	for(eOptionB* o = eOptionB::First(); o; o = o->Next())
		o->Apply();
}

// Sets every option an element under "Options" names; false when there is no such element.
bool Apply(const XMLDocument& doc, eReadReport* report)
{
	const XMLElement* root = doc.FirstChildElement();
	const XMLElement* options = root ? root->FirstChildElement("Options") : nullptr;
	const XMLElement* e = options ? options->FirstChildElement() : nullptr;
	if(!e)
		return false;
	for(; e; e = e->NextSiblingElement())
	{
		const char* text = e->GetText();
		if(!Take(e->Name(), text ? text : ""))
			report->NotTaken(e->Name(), text);
	}
	ApplyAll();
	return true;
}

// The elements of a damaged file that can still be told apart: <name>text</name> pairs
// after "<Options>", up to the first that is cut or malformed, entities decoded.
bool Salvage(const char* text, size_t size, eReadReport* report)
{
	const std::string doc(text, size);
	size_t at = doc.find("<Options>");
	if(at == std::string::npos)
		return false;
	at += std::strlen("<Options>");
	bool any = false;
	for(;;)
	{
		const size_t open = doc.find('<', at);
		if(open == std::string::npos || doc.compare(open, 2, "</") == 0)
			break;
		const size_t name_end = doc.find_first_of("<>/ \t\r\n", open + 1);
		if(name_end == std::string::npos || name_end == open + 1)
			break;
		const std::string name = doc.substr(open + 1, name_end - open - 1);
		std::string value;
		if(doc.compare(name_end, 2, "/>") == 0)
			at = name_end + 2;
		else
		{
			const std::string close = "</" + name + ">";
			const size_t value_end = doc.find('<', name_end + 1);
			if(doc[name_end] != '>' || value_end == std::string::npos || doc.compare(value_end, close.size(), close) != 0 ||
				!DecodeEntities(doc.substr(name_end + 1, value_end - name_end - 1), &value))
				break;
			at = value_end + close.size();
		}
		any = true;
		if(!Take(name.c_str(), value.c_str()))
			report->NotTaken(name.c_str(), value.c_str());
	}
	if(any)
		ApplyAll();
	return any;
}

// The folder part of a path, "" (the working directory) when it has none.
std::string FolderOf(const std::string& path)
{
	return path.substr(0, xIo::FolderLength(path.c_str()));
}

const char* ShownPath(const char* path)
{
	return *path ? path : FILE_NAME;
}

// The file as it was, beside it as "zorvexa.xml.bad", before the store at exit replaces
// it: once, never over an earlier copy. The bytes that were read are copied (a link would
// change with the file when it is edited in place); a file too large to read is moved.
std::string KeepBadCopy(const char* path, const xIo::eFileBytes& file)
{
	const std::string bad = std::string(path) + ".bad";
	struct stat st;
	if(lstat(bad.c_str(), &st) == 0)
		return bad + " kept from before";
	if(!file.Data())
		return renameat2(AT_FDCWD, path, AT_FDCWD, bad.c_str(), RENAME_NOREPLACE) == 0 ? "moved to " + bad : "not kept";
	xIo::eAtomicFile copy(bad.c_str(), xIo::eAtomicFile::NO_LINKS);
	if(copy.File() && std::fwrite(file.Data(), 1, file.Size(), copy.File()) == file.Size() &&
		copy.CommitNew(bad.c_str()) == xIo::eAtomicFile::NEW_STORED)
		return "kept as " + bad;
	return "not kept: " + std::string(copy.Error());
}

void SayMistakes(const char* path, bool read, const eReadReport& report, const std::string& copy)
{
	std::string values;
	for(const std::string& v : report.not_taken)
		values += (values.empty() ? "" : ", ") + v;
	if(!read)
		ReportError("the settings in %s were not read: %s; the file is %s", ShownPath(path), report.damage.c_str(), copy.c_str());
	else if(!report.damage.empty())
		ReportError("the settings in %s are damaged: %s; the values before the damage were read%s%s; the file is %s",
			ShownPath(path), report.damage.c_str(), values.empty() ? "" : ", but not ", values.c_str(), copy.c_str());
	else
		ReportError("the settings in %s hold values that mean nothing here, which keep their defaults: %s; the file is %s",
			ShownPath(path), values.c_str(), copy.c_str());
}

bool ReadFile(const char* path)
{
	xIo::eFileBytes file;
	eLoadError why;
	if(!file.Read(path, MAX_FILE_SIZE, &why))
	{
		if(file.Missing())
			return false;
		struct stat st;
		// Too large is a damaged file too; anything but a regular file is no options file.
		const bool regular = lstat(path, &st) == 0 && S_ISREG(st.st_mode);
		ReportError("the settings in %s were not read: it %s%s%s", ShownPath(path), why.c_str(), regular ? "; the file is " : "",
			regular ? KeepBadCopy(path, file).c_str() : "");
		return false;
	}
	eReadReport report;
	const bool read = Read(reinterpret_cast<const char*>(file.Data()), file.Size(), &why, &report);
	if(report.Mistakes())
		SayMistakes(path, read, report, KeepBadCopy(path, file));
	else if(!read && !why.Empty())
		ReportError("the settings in %s were not read: %s", ShownPath(path), why.c_str());
	return read;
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
		Fail(&why, "%s", file.Error());
	else if(doc.SaveFile(file.File()) != tinyxml2::XML_SUCCESS)
		Fail(&why, "writing failed");
	else if(file.Commit(&why))
		return true;
	ReportError("the settings could not be saved to %s: %s", ShownPath(path), why.c_str());
	return false;
}
} // namespace

void eReadReport::NotTaken(const char* element, const char* text)
{
	char name[NAME_SIZE];
	if(SwapChars(element, name, '_', ' '))
		not_taken.push_back(std::string(name) + " \"" + (text ? text : "") + "\"");
}

bool Read(const char* text, size_t size, eLoadError* why, eReadReport* report)
{
	eReadReport own;
	eReadReport* found = report ? report : &own;
	if(size > MAX_FILE_SIZE)
		return Fail(why, "it is larger than %zu KiB", MAX_FILE_SIZE >> 10);
	XMLDocument doc;
	const tinyxml2::XMLError error = doc.Parse(text, size);
	if(error == tinyxml2::XML_SUCCESS)
		return Apply(doc, found);
	eLoadError damage;
	if(error == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)
		Fail(&damage, "its elements are nested deeper than %d", TINYXML2_MAX_ELEMENT_DEPTH);
	else
		Fail(&damage, "it is not well-formed XML (%s at line %d)", doc.ErrorName(), doc.ErrorLineNum());
	found->damage = damage.text;
	if(Salvage(text, size, found))
		return true;
	return Fail(why, "%s", damage.c_str());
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
	// This has to follow ReadFile, since reading the options is what sets the last file.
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
