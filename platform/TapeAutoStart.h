#pragma once
// The "auto" tape start. A tape starts through the 128K editor's Tape Loader; when its program
// fails there, the tape starts again from its beginning in 48K BASIC with the paging locked,
// as a 48K program runs on a real 128, and the status line says "48K start: NAME". A failed
// load is one that sends the processor back to a ROM's start (address 0) while the tape
// still plays (a reset by the user or a snapshot load ends the macro and its watch): 48K
// loaders that load over the 128K editor's workspace at 5B00-5BFF end so. The choice is kept
// in the options file for the game (its name as its key map has it), and the next open of
// that game starts in 48K BASIC at once.
//
//   const eTapeStartWay way = TapeStartWay(machine); // at the macro's reset
//   eTapeStartWatch watch;
//   watch.Arm(machine);                      // the tape has just been started the 128K way
//   if(watch.LoadFailed())                   // once a frame, while the tape plays
//       watch.FallBack().ResetInto48kBasic(); // remembered, said, the watch off

#include <string>

class eVazeze;

namespace xPlatform
{
enum class eTapeStartWay
{
	IN_128K,
	IN_48K,
	IN_128K_WATCHED // "auto": 128K, falling back to 48K BASIC
};

// How the tape in the machine starts for the game of the last file opened: a 48K machine and a
// tape that names its machine (the TZX hardware block) decide first, then the "tape start"
// option, where "auto" is 48K for a game remembered so.
eTapeStartWay TapeStartWay(eVazeze& m);

// Whether the options file keeps the 48K start for `game`; keeping it (once).
bool Remembered48k(const std::string& game);
void Remember48k(const std::string& game);

// Watches a 128K start through the ROM device's start watch; the watch ends with the object,
// which the macro that owns it destroys before the machine goes.
class eTapeStartWatch
{
public:
	eTapeStartWatch() = default;
	eTapeStartWatch(const eTapeStartWatch&) = delete;
	eTapeStartWatch& operator=(const eTapeStartWatch&) = delete;
	~eTapeStartWatch() { Disarm(); }

	void Arm(eVazeze& m);
	// The machine went back to a ROM's start since Arm.
	bool LoadFailed() const;
	// Ends the watch, keeps the 48K start for the game and says so; the machine watched.
	eVazeze& FallBack();
	void Disarm();

private:
	eVazeze* machine = nullptr; // while armed
};
} // namespace xPlatform
