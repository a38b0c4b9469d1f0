#pragma once
// eOptionInt: an option whose value is an index into its Values() list. Value() shows the
// entry at the index; Value(text) selects the first entry equal to the text and ignores any
// other text. Change(first, last, next) is the stepping rule of list options: one step
// forwards or backwards, wrapping round within first .. last - 1.

#include "options/OptionB.h"

namespace xOptions
{
class eOptionInt : public eOptionB
{
public:
	using eOptionB::Change;
	using eOptionB::Value;
	const char* Value() const override;
	void Value(const char* text) override;
	virtual void Set(const int& v) { value = v; }
	void Change(int first, int last, bool next);
	int Get() const { return value; }

protected:
	eOptionInt(int value, bool shown_in_menu, bool stored) : eOptionB(shown_in_menu, stored), value(value) {}
	int value;
};
} // namespace xOptions
