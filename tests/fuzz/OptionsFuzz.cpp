// The options-file reader on arbitrary documents: TinyXML parses the bytes, and the reader
// walks the elements, converts their names in its fixed buffer and hands the texts to
// options of each kind (list, switch, text). Stepping and showing every option afterwards
// checks that no path left a value outside its list.
//
// Alone: clang++ -std=c++20 -fsanitize=fuzzer,address,undefined -I/work/main \
//   tests/fuzz/OptionsFuzz.cpp options/OptionB.cpp options/OptionInt.cpp \
//   options/OptionBool.cpp options/OptionString.cpp options/OptionsFile.cpp \
//   ui/Io.cpp ui/AtomicFile.cpp -ltinyxml

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "options/OptionBool.h"
#include "options/OptionInt.h"
#include "options/OptionString.h"
#include "options/OptionsFile.h"

namespace
{
class eFuzzList : public xOptions::eOptionInt
{
public:
	eFuzzList() : eOptionInt(1, true, true) {}
	const char* Name() const override { return "sound chip"; }
	const char* const* Values() const override
	{
		static const char* const values[] = {"ay", "ym", "mono", nullptr};
		return values;
	}
	void Change(bool next) override { eOptionInt::Change(0, 3, next); }
} list_option;

class eFuzzSwitch : public xOptions::eOptionBool
{
public:
	eFuzzSwitch() : eOptionBool(false, true, true) {}
	const char* Name() const override { return "fast tape"; }
} switch_option;

class eFuzzText : public xOptions::eOptionString
{
public:
	eFuzzText() : eOptionString(false, true) {}
	const char* Name() const override { return "last file"; }
} text_option;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	const std::string text(reinterpret_cast<const char*>(data), size); // zero-terminated
	TiXmlDocument doc;
	doc.Parse(text.c_str());
	xOptions::Read(doc);
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		o->Change(true);
		o->Change(false);
		if(const char* v = o->Value())
			(void)std::strlen(v);
	}
	return 0;
}
