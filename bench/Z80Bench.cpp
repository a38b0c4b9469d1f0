// The processor running the ZEXDOC instruction exerciser frame by frame through the same
// CP/M rig as the conformance test, alone (second argument 0) and with the ULA drawing each
// frame's picture as the machine does (1). Reports emulated T-states per second of host
// time ("tacts/s"). The exerciser is found in $ZORVEXA_ZEX_DIR, else in z80/ of the shared
// test data.

#include <benchmark/benchmark.h>

#include <string>

#include "tests/support/CpmMachine.h"

namespace
{
void Zexdoc(benchmark::State& state)
{
	const std::string path = xTest::eCpmMachine::ExerciserFile("zexdoc.com");
	xTest::eCpmMachine machine;
	if(path.empty() || !machine.Load(path))
	{
		state.SkipWithError("zexdoc.com not found or unreadable (set ZORVEXA_ZEX_DIR or ZORVEXA_TESTDATA)");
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
