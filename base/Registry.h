#pragma once
// eList: an intrusive registry. A class derives from eList<Self>; each static object of it
// links itself at the head of one singly linked list when constructed. The head lives in a
// function-local static, so registration works in any order of static construction. Lists
// are built only during static construction and never shrink.
//
// The links point at the eList base: while a base constructor runs, the derived object
// does not exist yet, so it is only turned into a T* once it is looked at.

template<class T> class eList
{
public:
	static T* First() { return Derived(_First()); }
	T* Next() const { return Derived(next); }

protected:
	eList() : next(_First()) { _First() = this; }
	eList(const eList&) = delete;
	eList& operator=(const eList&) = delete;

private:
	static T* Derived(eList* item) { return static_cast<T*>(item); }
	static eList*& _First()
	{
		static eList* first = nullptr;
		return first;
	}
	eList* next;
};
