#pragma once
// eOptionBool: an on/off option. Its values are "off" and "on" (a subclass may return no
// list, and then shows no value and takes none); Change toggles whatever the direction.

#include "options/OptionB.h"

namespace xOptions
{
class eOptionBool : public eOptionB
{
public:
	using eOptionB::Value;
	const char* Value() const override;
	void Value(const char* text) override;
	const char* const* Values() const override;
	void Change(bool) override { Set(!value); }
	virtual void Set(const bool& v) { value = v; }
	bool Get() const { return value; }

protected:
	eOptionBool(bool value, bool shown_in_menu, bool stored) : eOptionB(shown_in_menu, stored), value(value) {}
	bool value;
};
} // namespace xOptions
