/*
 * Owns the single "open file" option and hands out a reference.
 */
#include "ui/OptionOpenFile.h"

namespace xUi
{
namespace
{
eOptionOpenFile op_open_file;
}

eOptionOpenFile& OptionOpenFile()
{
	return op_open_file;
}
} // namespace xUi
