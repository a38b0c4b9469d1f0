#pragma once
// eList: an intrusive registry. A class derives from eList<Self>; each static object of it
// links itself at the head of one singly linked list when constructed. The head lives in a
// function-local static, so registration works in any order of static construction. Lists
// are built only during static construction and never shrink.

template<class T> class eList
{
public:
	static T* First() { return _First(); }
	T* Next() const { return next; }

protected:
	eList() : next(_First()) { _First() = static_cast<T*>(this); }
	eList(const eList&) = delete;
	eList& operator=(const eList&) = delete;

private:
	static T*& _First()
	{
		static T* first = nullptr;
		return first;
	}
	T* next;
};
