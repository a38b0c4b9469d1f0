// libFuzzer target: damaged options files. The input follows an "Options" element that is
// never closed, so every document is damaged and the reader takes what it can tell apart
// from the bytes itself (elements, texts, entities). Whatever it took, every option with a
// list must hold a value of that list, and the same text read again sets the same values.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "options/OptionB.h"
#include "options/OptionsFile.h"

namespace
{
std::vector<std::string> Values()
{
	std::vector<std::string> values;
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
		values.push_back(o->Value() ? o->Value() : "(none)");
	return values;
}

void CheckInLists()
{
	for(xOptions::eOptionB* o = xOptions::eOptionB::First(); o; o = o->Next())
	{
		const char* const* list = o->Values();
		const char* v = o->Value();
		if(!list || !v)
			continue;
		bool found = false;
		for(; *list && !found; ++list)
			found = std::strcmp(*list, v) == 0;
		if(!found)
			std::abort();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
	static const bool sorted = (xOptions::eOptionB::SortByOrder(), true);
	(void)sorted;
	const std::string doc = "<Zorvexa><Options>" + std::string(reinterpret_cast<const char*>(data), size);
	xOptions::eReadReport report;
	xOptions::Read(doc.data(), doc.size(), nullptr, &report);
	CheckInLists();
	const std::vector<std::string> once = Values();
	xOptions::Read(doc.data(), doc.size(), nullptr, nullptr);
	if(Values() != once)
		std::abort();
	return 0;
}
