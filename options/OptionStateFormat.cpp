/*
 * Keeps the choice of snapshot format as a number and hands it out as the matching text.
 */
#include "options/OptionStateFormat.h"

#include "options/OptionInt.h"

namespace xPlatform
{
namespace
{
class eOptionStateFormat : public xOptions::eOptionInt
{
public:
	eOptionStateFormat() : eOptionInt(0, true, true) {} // in the menu and the options file
	const char* Name() const override { return "state format"; }
	int Order() const override { return 12; } // after "keys"
	const char* const* Values() const override
	{
		static const char* const values[] = {"sna", "szx", nullptr};
		return values;
	}
	void Change(bool next) override { eOptionInt::Change(0, 2, next); }
} op_state_format;
} // namespace

const char* OpStateFormat()
{
	// The number indexes the list directly, so reordering the texts would change what a stored 0
	// or 1 selects.
	return op_state_format.Values()[op_state_format.Get()];
}
} // namespace xPlatform
