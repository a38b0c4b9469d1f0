/*
 * Owns the single "tape blocks" option and hands out a reference.
 */
#include "ui/OptionTapeBlocks.h"

namespace xUi
{
namespace
{
eOptionTapeBlocks op_tape_blocks;
}

eOptionTapeBlocks& OptionTapeBlocks()
{
	return op_tape_blocks;
}
} // namespace xUi
