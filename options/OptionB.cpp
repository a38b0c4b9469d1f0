#include "options/OptionB.h"

#include <cstring>

namespace xOptions
{
eOptionB*& eOptionB::SortedFirst()
{
	static eOptionB* first = nullptr;
	return first;
}

eOptionB* eOptionB::First()
{
	return SortedFirst() ? SortedFirst() : eList<eOptionB>::First();
}

eOptionB* eOptionB::Next() const
{
	return SortedFirst() ? sorted_next : eList<eOptionB>::Next();
}

eOptionB* eOptionB::Find(const char* name)
{
	for(eOptionB* o = First(); o; o = o->Next())
	{
		if(std::strcmp(o->Name(), name) == 0)
			return o;
	}
	return nullptr;
}

void eOptionB::SortByOrder()
{
	if(SortedFirst())
		return;
	// Insertion sort into the second chain: each option goes behind every option whose
	// order is not greater, so equal orders keep the registration order.
	eOptionB* head = nullptr;
	for(eOptionB* o = eList<eOptionB>::First(); o; o = o->eList<eOptionB>::Next())
	{
		eOptionB** at = &head;
		while(*at && (*at)->Order() <= o->Order())
			at = &(*at)->sorted_next;
		o->sorted_next = *at;
		*at = o;
	}
	SortedFirst() = head;
}
} // namespace xOptions
