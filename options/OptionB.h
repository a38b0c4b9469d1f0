#pragma once
// eOptionB: one setting or menu command of the system. Every option is a static object that
// links itself into one list when constructed; Find reaches it by name. An option shows its
// value as text (Value), takes a value as text (Value(text)), names the texts it may take
// (Values, null-terminated), steps (Change: the next or previous value, a toggle or a
// command) and pushes its value into the machine (Apply). `shown_in_menu` puts it into the
// options menu, `stored` into the options file; Order() places it in both.
//
//   xOptions::eOptionB* o = xOptions::eOptionB::Find("sound");
//   if(o) o->Change(true);
//
// The list starts in construction order (newest first). SortByOrder puts it, once, into
// ascending Order() with equal orders kept as they were; First()/Next() walk it in that
// order from then on. The options file and the menu both follow it.

#include "base/Registry.h"

namespace xOptions
{
class eOptionB : public eList<eOptionB>
{
public:
	virtual ~eOptionB() = default;

	virtual const char* Name() const = 0;
	virtual const char* Value() const { return nullptr; }
	virtual void Value(const char*) {}
	virtual const char* const* Values() const { return nullptr; }
	virtual void Change(bool) {}
	virtual void Apply() {}
	virtual int Order() const { return 0; }

	static eOptionB* Find(const char* name);
	// The list in sorted order once SortByOrder has run, in construction order before.
	static eOptionB* First();
	eOptionB* Next() const;
	static void SortByOrder();

	bool shown_in_menu;
	bool stored;

protected:
	eOptionB(bool shown_in_menu, bool stored) : shown_in_menu(shown_in_menu), stored(stored) {}

private:
	static eOptionB*& SortedFirst();
	eOptionB* sorted_next = nullptr;
};
} // namespace xOptions
