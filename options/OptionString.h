#pragma once
// eOptionString: an option holding a text of any length in a buffer of its own. The buffer
// grows when a longer text arrives and never shrinks.

#include "options/OptionB.h"

namespace xOptions
{
class eOptionString : public eOptionB
{
public:
	~eOptionString() override;
	using eOptionB::Value;
	const char* Value() const override { return buffer ? buffer : ""; }
	void Value(const char* text) override;
	virtual void Set(const char* const& v) { Value(v); }

protected:
	eOptionString(bool shown_in_menu, bool stored) : eOptionB(shown_in_menu, stored) {}
	eOptionString(const eOptionString&) = delete;
	eOptionString& operator=(const eOptionString&) = delete;

private:
	char* buffer = nullptr;
	unsigned capacity = 0; // bytes, with the terminating zero
};
} // namespace xOptions
