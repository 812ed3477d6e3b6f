// CFocusNavigator: which elements of a window take the keyboard focus and
// in what order: form controls, buttons, links and elements with a
// tabindex, each while rendered and not disabled, in document order (the
// documents of <frame> elements at the frame's place). Tab moves forward
// through that order and Shift+Tab back, both wrapping round. Enter in a
// form presses its default button: the first submit button of the form
// (of the whole document outside a form), else its first button.
#pragma once

#include "engine/nimboUI.h"

#include <vector>

class CFocusNavigator {
public:
    static bool IsFocusable(const HELEMENT& he);
    // A button, an <input> button or submit button.
    static bool IsButton(const HELEMENT& he);
    static bool IsUsable(const HELEMENT& he);
    // The focusable elements under root in Tab order.
    static std::vector<HELEMENT> TabOrder(const HELEMENT& root);
    // The element after (bBackward: before) current; the first (last) when
    // current is not in the order. Null when nothing takes the focus.
    static HELEMENT Next(const HELEMENT& root, const HELEMENT& current, bool bBackward);
    // The button Enter presses for an element (null: none).
    static HELEMENT DefaultButton(const HELEMENT& he);
};
