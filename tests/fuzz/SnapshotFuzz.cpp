// Arbitrary bytes as SNA and as Z80 files. Whatever the input, parsing reads only the given
// bytes and a load writes only inside RAM pages (the sanitizers watch both). Every file that
// is accepted is put into a reset machine as a load does (the frame the load then closes
// for the sound and picture devices is left out: it is theirs, and it would cost most of
// the time), and the machine's state stored again as an SNA must parse back: a load never
// leaves a state that cannot be snapshotted. A refusal always says why.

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
		machine->Reset();
		state.Apply(machine);
		// Every field and page of these two is written anew each time: kept for speed.
		static xSnapshot::eState stored, again;
		if(!xSnapshot::CaptureSna(machine, &stored, &why))
			std::abort();
		const std::vector<byte> image = xSnapshot::WriteSna(stored);
		if(!xSnapshot::Parse("sna", image.data(), image.size(), &again, &why))
			std::abort();
	}
	return 0;
}
