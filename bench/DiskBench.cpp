// TR-DOS loading a 40 KB program from a TRD: the machine is reset into TR-DOS with a disk
// whose boot program loads a 40960-byte code file (LOAD "big" CODE) and prints a line when
// it is done. Reports the host time per load and the emulated frames it took. Needs the
// ROM images of the shared test data; skips without them.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "board/Memory.h"
#include "board/Rom.h"
#include "disk/Fdd.h"
#include "disk/ImageEncoder.h"
#include "disk/WD1793.h"
#include "machine/Vazeze.h"
#include "tests/disk/DiskFiles.h"
#include "tests/support/TestData.h"
#include "z80/Z80.h"

namespace
{
std::string RomDir()
{
	return xTest::TestDataDir() + "/roms/";
}

// 5 CLEAR 24575                                   (the stack out of the file's way)
// 10 RANDOMIZE USR 15619: REM : LOAD "big" CODE   (TR-DOS loads the file)
// 20 POKE 23296,1                                  (marks the end of the load)
xTest::eBytes BootProgram()
{
	using xTest::eBytes;
	const std::string usr = "15619";
	eBytes l10 = {0xF9, 0xC0};
	l10.insert(l10.end(), usr.begin(), usr.end());
	l10.insert(l10.end(), {0x0E, 0x00, 0x00, 0x03, 0x3D, 0x00}); // 15619 as a number
	l10.insert(l10.end(), {':', 0xEA, ':', 0xEF, '"', 'b', 'i', 'g', '"', 0xAF});
	eBytes l20 = {0xF4, '2', '3', '2', '9', '6', 0x0E, 0x00, 0x00, 0x00, 0x5B, 0x00, ',', '1', 0x0E, 0x00, 0x00, 0x01, 0x00, 0x00};
	eBytes program = xTest::BasicLine(5, {0xFD, '2', '4', '5', '7', '5', 0x0E, 0x00, 0x00, 0xFF, 0x5F, 0x00});
	const eBytes line10 = xTest::BasicLine(10, l10);
	program.insert(program.end(), line10.begin(), line10.end());
	const eBytes line20 = xTest::BasicLine(20, l20);
	program.insert(program.end(), line20.begin(), line20.end());
	return program;
}
} // namespace

static void BM_TrDosLoads40KFromTrd(benchmark::State& state)
{
	eVazeze m;
	eRom* rom = m.Device<eRom>(DEVICE_ROM);
	if(!rom->LoadImage(ROM_48, (RomDir() + "sos48.rom").c_str()) || !rom->LoadImage(ROM_TRDOS, (RomDir() + "dos513f.rom").c_str()) ||
		!rom->LoadImage(ROM_128, (RomDir() + "sos128.rom").c_str()))
	{
		state.SkipWithError("the ROM images of the shared test data are missing");
		return;
	}
	xTest::eBytes code(40960);
	for(size_t i = 0; i < code.size(); ++i)
		code[i] = byte(i * 7);
	const xTest::eBytes trd = xTest::TrdImage({xTest::BasicFile("boot", BootProgram(), 5), xTest::CodeFile("big", 24576, code)});
	int frames = 0;
	for(auto _ : state)
	{
		m.Device<eWD1793>(DEVICE_WD1793)->Open("trd", 0, trd.data(), unsigned(trd.size()));
		m.Memory()->WriteByte(23296, 0);
		m.ResetIntoTrDos();
		frames = 0;
		while(m.Memory()->ReadByte(23296) != 1 && frames < 5000)
		{
			m.Update();
			++frames;
		}
		if(frames >= 5000 || m.Memory()->ReadByte(24576 + 40959) != byte(40959 * 7))
		{
			state.SkipWithError("the program did not load");
			return;
		}
	}
	state.counters["emulated_frames"] = frames;
	state.counters["emulated_s"] = frames * 71680 / 3.5e6;
}
BENCHMARK(BM_TrDosLoads40KFromTrd)->Unit(benchmark::kMillisecond);

// A full 80-cylinder disk of varied bytes, as a TRD or as its FDI form.
xTest::eBytes PatternImage(bool fdi)
{
	xTest::eBytes trd(655360);
	for(size_t i = 0; i < trd.size(); ++i)
		trd[i] = byte(i * 13 + i / 256);
	return fdi ? xTest::FdiFromTrd(trd) : trd;
}

// Writing a changed disk back starts with turning its raw tracks into an image: decoding
// every track, laying the sectors out and checking the image by loading it back.
static void BM_EncodeImage(benchmark::State& state)
{
	const bool fdi = state.range(0);
	const xTest::eBytes image = PatternImage(fdi);
	eFdd drive;
	drive.Open(fdi ? "fdi" : "trd", image.data(), unsigned(image.size()));
	for(auto _ : state)
	{
		xDisk::eEncodedImage out;
		if(!xDisk::EncodeImage(*drive.Disk(), fdi ? xDisk::FORMAT_FDI : xDisk::FORMAT_TRD, image.size(), &out, nullptr))
		{
			state.SkipWithError("the disk was refused");
			return;
		}
		benchmark::DoNotOptimize(out.bytes.data());
	}
	state.SetLabel(fdi ? "fdi" : "trd");
}
BENCHMARK(BM_EncodeImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening a disk image: building its raw tracks.
static void BM_LoadImage(benchmark::State& state)
{
	const bool fdi = state.range(0);
	const xTest::eBytes image = PatternImage(fdi);
	eFdd drive;
	for(auto _ : state)
		drive.Open(fdi ? "fdi" : "trd", image.data(), unsigned(image.size()));
	state.SetLabel(fdi ? "fdi" : "trd");
}
BENCHMARK(BM_LoadImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
