// Arbitrary bytes as an SZX file. Parsing reads only the given bytes; an accepted file is
// put into a machine, and the machine stored again as SZX must parse back. A refusal always
// says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "machine/Vazeze.h"
#include "snapshot/SzxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eVazeze* machine = new eVazeze;
	xSnapshot::eSzx szx;
	eLoadError why;
	if(!xSnapshot::ParseSzx(data, size, &szx, &why))
	{
		if(why.Empty())
			std::abort();
		return 0;
	}
	xSnapshot::ApplySzx(machine, szx);
	xSnapshot::eSzx stored, again;
	if(!xSnapshot::CaptureSzx(machine, &stored, &why))
		std::abort();
	const std::vector<byte> image = xSnapshot::WriteSzx(stored);
	if(!xSnapshot::ParseSzx(image.data(), image.size(), &again, &why))
		std::abort();
	return 0;
}
