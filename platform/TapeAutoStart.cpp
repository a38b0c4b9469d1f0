/*
 * Chooses whether a tape starts in 128K or 48K and keeps a list of the games that need 48K.
 * TapeStartWay picks the way; for a watched start, eTapeStartWatch asks the ROM device whether its
 * start was entered again, and FallBack then adds the game to the list that the next TapeStartWay
 * consults.
 */
#include "platform/TapeAutoStart.h"

#include "base/Report.h"
#include "board/Rom.h"
#include "machine/Vazeze.h"
#include "options/MachineOptions.h"
#include "options/ButtonMap.h"
#include "tape/Tape.h"

namespace xPlatform
{
namespace
{
std::string LastGame()
{
	return GameName(OpLastFile());
}
} // namespace

bool Remembered48k(const std::string& game)
{
	if(game.empty())
		return false;
	const std::string key = EscapedGame(game);
	const std::string list = OpTapes48k();
	// Entries are compared whole, so "jet" does not match "jet2". For "jet,ace" from goes 0, 4,
	// then 8, which is past the size of 7 and ends the loop.
	for(size_t from = 0; from <= list.size();)
	{
		size_t end = list.find(',', from);
		if(end == std::string::npos)
			end = list.size();
		if(list.compare(from, end - from, key) == 0)
			return true;
		from = end + 1;
	}
	return false;
}

void Remember48k(const std::string& game)
{
	if(game.empty() || Remembered48k(game))
		return;
	const std::string list = OpTapes48k();
	OpTapes48k((list.empty() ? "" : list + ",").append(EscapedGame(game)).c_str());
}

eTapeStartWay TapeStartWay(eVazeze& m)
{
	using xTape::eMachineNeed;
	const eMachineNeed need = m.Device<eTape>(DEVICE_TAPE)->NeededMachine();
	// A ROM already in 48K mode wins even over a tape that names the 128K.
	if(m.Device<eRom>(DEVICE_ROM)->Mode48k() || need == eMachineNeed::SPECTRUM_48K)
		return eTapeStartWay::IN_48K;
	if(need == eMachineNeed::SPECTRUM_128K)
		return eTapeStartWay::IN_128K;
	switch(OpTapeStart())
	{
	case TAPE_START_128K: return eTapeStartWay::IN_128K;
	case TAPE_START_48K: return eTapeStartWay::IN_48K;
	default: return Remembered48k(LastGame()) ? eTapeStartWay::IN_48K : eTapeStartWay::IN_128K_WATCHED;
	}
}

void eTapeStartWatch::Arm(eVazeze& m)
{
	Disarm();
	m.Device<eRom>(DEVICE_ROM)->WatchStart(true);
	machine = &m;
}

bool eTapeStartWatch::LoadFailed() const
{
	return machine && machine->Device<eRom>(DEVICE_ROM)->StartEntered();
}

eVazeze& eTapeStartWatch::FallBack()
{
	// Needs an armed watch, and takes the machine before Disarm clears the pointer.
	eVazeze& m = *machine;
	Disarm();
	const std::string game = LastGame();
	Remember48k(game);
	ReportNotice("48K start: %s", game.c_str());
	return m;
}

void eTapeStartWatch::Disarm()
{
	if(machine)
		machine->Device<eRom>(DEVICE_ROM)->WatchStart(false);
	machine = nullptr;
}
} // namespace xPlatform
