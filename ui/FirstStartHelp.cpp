/*
 * Requests the help screen through the help option's flag, unless a stored option says it was
 * shown.
 */
#include "ui/FirstStartHelp.h"

#include "options/OptionBool.h"
#include "ui/HelpDialog.h"
#include "ui/OptionDialog.h"

namespace xUi
{
namespace
{
class eOptionHelpShown : public xOptions::eOptionBool
{
public:
	eOptionHelpShown() : eOptionBool(false, false, true) {}
	const char* Name() const override { return "help shown"; }
	int Order() const override { return 99; }
} op_help_shown;
} // namespace

void ShowHelpOnFirstStart()
{
	if(op_help_shown.Get())
		return;
	// Recorded with the request, not when the screen closes.
	op_help_shown.Set(true);
	OptionHelp().open_request = true;
}
} // namespace xUi
