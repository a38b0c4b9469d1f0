// The processor running the ZEXDOC instruction exerciser frame by frame through the same
// CP/M rig as the conformance test, alone (second argument 0) and with the ULA drawing each
// frame's picture as the machine does (1). Reports emulated T-states per second of host
// time ("tacts/s"). The exerciser is found in $ZORVEXA_ZEX_DIR, else z80/ below $ZORVEXA_TESTDATA,
// else below the test data folder configured at build time.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "../tests/z80/CpmMachine.h"

namespace
{
std::string ZexdocPath()
{
	if(const char* dir = std::getenv("ZORVEXA_ZEX_DIR"))
		return std::string(dir) + "/zexdoc.com";
	if(const char* dir = std::getenv("ZORVEXA_TESTDATA"))
		return std::string(dir) + "/z80/zexdoc.com";
	return std::string(ZORVEXA_TESTDATA_DEFAULT) + "/z80/zexdoc.com";
}

void Zexdoc(benchmark::State& state)
{
	const std::string path = ZexdocPath();
	xTest::eCpmMachine machine;
	if(!machine.Load(path))
	{
		state.SkipWithError(("cannot read " + path).c_str());
		return;
	}
	const int frames = int(state.range(0));
	const bool picture = state.range(1) != 0;
	std::uint64_t tacts = 0;
	for(auto _ : state)
	{
		for(int n = 0; n < frames; ++n)
		{
			if(!machine.Frame(picture))
				machine.Load(path); // the exerciser finished: start it again
		}
		tacts += std::uint64_t(frames) * xTest::eCpmMachine::FRAME;
	}
	state.counters["tacts/s"] = benchmark::Counter(double(tacts), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(Zexdoc)->Args({50, 0})->Args({50, 1})->Unit(benchmark::kMillisecond)->MinTime(3.0);
