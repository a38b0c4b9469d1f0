#pragma once
// The help screen once, on the first start: the options file remembers that it was shown
// ("help shown"), so a later start opens on the machine as always.
//
//   xOptions::Load();  xUi::ShowHelpOnFirstStart();

namespace xUi
{
// Asks the main dialog for the help screen unless the options say it was shown, and
// records that it has been.
void ShowHelpOnFirstStart();
} // namespace xUi
