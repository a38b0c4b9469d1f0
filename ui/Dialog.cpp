/*
 * Keeps an owned, null-terminated array of child controls and routes drawing and keys through it.
 * Insert marks the dialog changed, and the next Update fills the background, chooses the focus
 * again and then updates the children in order. Keys go to the focused child first, and only
 * unused directions reach Nearest. The `focused` flag of a child and `focused_child` must change
 * together.
 */
#include "ui/Dialog.h"

#include "ui/Screen.h"

namespace xUi
{
eDialog::~eDialog()
{
	DestroyChildren();
	DrawRect(rect, COLOR_TRANSPARENT);
}

void eDialog::DestroyChildren()
{
	for(eControl*& c : children)
	{
		delete c;
		c = nullptr;
	}
	focused_child = nullptr;
}

int eDialog::ChildCount() const
{
	// The array has one slot more than MAX_CHILDREN, so a null ends this scan even with 64
	// children.
	int n = 0;
	while(children[n])
		++n;
	return n;
}

void eDialog::Insert(eControl* c)
{
	changed = true;
	const int n = ChildCount();
	if(n == MAX_CHILDREN)
	{
		delete c; // owned from here on, and there is no room for it
		return;
	}
	c->background = background;
	c->parent = this;
	// Init runs after the background is handed down, so a child may replace it there.
	c->Init();
	children[n] = c;
}

void eDialog::Update()
{
	if(changed)
	{
		changed = false;
		DrawRect(rect, background);
		if(focused_child)
			focused_child->focused = false;
		// In an empty dialog slot 0 is the closing null, so nothing gets the focus.
		focused_child = children[first_focus >= 0 && first_focus < ChildCount() ? first_focus : 0];
		if(focused_child)
			focused_child->focused = true;
	}
	for(eControl** c = children; *c; ++c)
		(*c)->Update();
}

void eDialog::Focus(int i)
{
	if(i < 0 || i >= ChildCount())
		return;
	if(focused_child)
		focused_child->focused = false;
	focused_child = children[i];
	focused_child->focused = true;
}

int eDialog::FocusIndex() const
{
	for(int i = 0; children[i]; ++i)
	{
		if(children[i] == focused_child)
			return i;
	}
	return -1;
}

eControl* eDialog::Nearest(char key) const
{
	const eRect& f = focused_child->rect;
	eControl* best = nullptr;
	for(eControl* const* p = children; *p; ++p)
	{
		const eRect& r = (*p)->rect;
		const eRect* b = best ? &best->rect : nullptr;
		bool better = false;
		switch(key)
		{
		// With the focus at top 20 and children at 30 and 40 in the same column, 'd' takes 30, as
		// 40 is not less than the best top so far.
		case 'd': better = r.left == f.left && r.top > f.top && (!b || r.top < b->top); break;
		case 'u': better = r.left == f.left && r.top < f.top && (!b || r.top > b->top); break;
		case 'r': better = r.top == f.top && r.left > f.left && (!b || r.left < b->left); break;
		case 'l': better = r.top == f.top && r.left < f.left && (!b || r.left > b->left); break;
		}
		if(better)
			best = *p;
	}
	return best;
}

bool eDialog::OnKey(char key, unsigned int flags)
{
	if(focused_child && focused_child->OnKey(key, flags))
		return true;
	if(key != 'u' && key != 'd' && key != 'l' && key != 'r')
		return false;
	if(!focused_child)
		return true;
	if(eControl* next = Nearest(key))
	{
		focused_child->focused = false;
		focused_child = next;
		next->focused = true;
	}
	else if(wrap_round && key == 'd' && FocusIndex() == ChildCount() - 1)
		Focus(0);
	else if(wrap_round && key == 'u' && FocusIndex() == 0)
		Focus(ChildCount() - 1);
	return true;
}
} // namespace xUi
