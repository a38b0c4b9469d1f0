#pragma once
// For tests of the state files beside the game, as they were kept before they got a folder
// of their own: sets the "state files" option for the scope and puts the default back.

#include "options/OptionB.h"

namespace xTest
{
struct eStatesBesideTheGame
{
	eStatesBesideTheGame() { xOptions::eOptionB::Find("state files")->Value("beside the game"); }
	~eStatesBesideTheGame() { xOptions::eOptionB::Find("state files")->Value("in zorvexa/"); }
	eStatesBesideTheGame(const eStatesBesideTheGame&) = delete;
	eStatesBesideTheGame& operator=(const eStatesBesideTheGame&) = delete;
};
} // namespace xTest
