#pragma once
// eOptionDialog: a menu line that opens a dialog in the menu's place ("open file", "keys").
// Stepping it forwards (pressing the line) only asks for the dialog; the main dialog sees
// the request on its next update, clears it and shows the dialog. Its value is ">".

#include "options/OptionB.h"

namespace xUi
{
class eOptionDialog : public xOptions::eOptionB
{
public:
	eOptionDialog(const char* name, int order) : eOptionB(true, false), name(name), order(order) {}
	const char* Name() const override { return name; }
	int Order() const override { return order; }
	const char* Value() const override { return ">"; }
	void Change(bool next) override
	{
		if(next)
			open_request = true;
	}

	bool open_request = false;

private:
	const char* name;
	int order;
};
} // namespace xUi
