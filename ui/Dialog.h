#pragma once
// eDialog: a control that holds up to 64 others, owns them and moves the focus among them.
// The focused child sees every key first; a direction it does not use moves the focus to
// the nearest child in that direction along the same column ('u', 'd') or row ('l', 'r'),
// without wrapping round (a list of lines that sets `wrap_round` goes from its last line down
// to its first and from its first up to its last). A full redraw (after every Insert) fills the dialog's rectangle
// with its background and gives the focus to the first child (or the one a derived dialog
// names in `first_focus`). Destroying a dialog clears
// its rectangle, so that it disappears from the layer.
//
// Dialogs sit only in parents placed at 0, 0: a dialog draws its rectangle as it is.

#include "ui/Control.h"

namespace xUi
{
class eDialog : public eControl
{
public:
	~eDialog() override;

	// Takes ownership of `c`: sets its parent and background, calls its Init, appends it.
	void Insert(eControl* c);
	void Update() override;
	bool OnKey(char key, unsigned int flags) override;

	int ChildCount() const;
	eControl* Child(int i) const { return children[i]; }
	eControl* FocusedChild() const { return focused_child; }

	static constexpr int MAX_CHILDREN = 64;

protected:
	// Destroys every child (each clears its own area of the layer).
	void DestroyChildren();
	// Moves the focus to child `i` (when there is one).
	void Focus(int i);
	int FocusIndex() const;

	// The child that gets the focus on a full redraw (the first when there is no such child).
	int first_focus = 0;
	bool wrap_round = false;

private:
	eControl* Nearest(char key) const;

	eControl* children[MAX_CHILDREN + 1] = {};
	eControl* focused_child = nullptr;
};
} // namespace xUi
