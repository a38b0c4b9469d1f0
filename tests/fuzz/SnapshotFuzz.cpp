// Arbitrary bytes as SNA and as Z80 files. Whatever the input, parsing reads only the given
// bytes and a load writes only inside RAM pages (the sanitizers watch both). Every file that
// is accepted is loaded into the machine, and the machine's state stored again as an SNA
// must parse back: a load never leaves a state that cannot be snapshotted. A refusal always
// says why.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "machine/Vazeze.h"
#include "snapshot/SnaFile.h"
#include "snapshot/Snapshot.h"
#include "snapshot/State.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static eVazeze* machine = new eVazeze;
	for(const char* type : {"sna", "z80"})
	{
		xSnapshot::eState state;
		eLoadError why;
		if(!xSnapshot::Parse(type, data, size, &state, &why))
		{
			if(why.Empty())
				std::abort();
			continue;
		}
		if(!xSnapshot::Load(machine, type, data, size, &why))
			std::abort();
		xSnapshot::eState stored;
		if(!xSnapshot::CaptureSna(machine, &stored, &why))
			std::abort();
		const std::vector<byte> image = xSnapshot::WriteSna(stored);
		xSnapshot::eState again;
		if(!xSnapshot::Parse("sna", image.data(), image.size(), &again, &why))
			std::abort();
	}
	return 0;
}
