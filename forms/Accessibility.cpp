/*
 * Builds a form's list of accessible elements and uses it in both directions: to describe the form
 * to the platform and to carry a reader's action back to a control. An element is known to the
 * platform only by its index, and the list is rebuilt on each use instead of being stored. The
 * description, the change notices and the actions must therefore all go through elementsOf, or
 * their indexes would stop matching.
 */
#include "forms/Accessibility.h"

#include "forms/Application.h"
#include "forms/BitBtn.h"
#include "forms/Form.h"

#include <algorithm>

namespace forms {

namespace accessibility {

namespace {

platform::AccessibleRole platformRole(TAccessibleRole role) {
    switch (role) {
    case arPushButton:
        return platform::AccessibleRole::PushButton;
    case arLink:
        return platform::AccessibleRole::Link;
    // Roles without a case of their own become labels; arNone doesn't get here from describe(),
    // because elementsOf drops it.
    default:
        return platform::AccessibleRole::Label;
    }
}

// Shared by describe() and accessibleAction(), so that an element is offered as actionable by the
// same test that later lets it act.
bool acts(const TControl& control) {
    return control.accessibleRole() == arPushButton || control.accessibleRole() == arLink;
}

// The focused control, or where none has it the first live element.
const TControl* focusIn(const TForm& form, const std::vector<TControl*>& elements) {
    // A focused control that is hidden or has no role isn't in the list, so it falls through to
    // the live element.
    if (const TControl* focused = form.activeControl();
        focused != nullptr &&
        std::find(elements.begin(), elements.end(), focused) != elements.end())
        return focused;
    for (const TControl* control : elements)
        if (control->accessibleLive())
            return control;
    return nullptr;
}

void tell(TForm& form, platform::AccessibleChange change, std::size_t index) {
    if (platform::Window* window = form.window())
        window->accessibleChanged(change, index);
}

} // namespace

std::vector<TControl*> elementsOf(const TForm& form) {
    // Each after those before it in reading order and those at its place:
    // a handful of controls, sorted as they come.
    const auto before = [](const TControl* a, const TControl* b) {
        const platform::Rect p = a->currentBounds();
        const platform::Rect q = b->currentBounds();
        return p.top != q.top ? p.top < q.top : p.left < q.left;
    };
    std::vector<TControl*> elements;
    for (TControl* control : form.controls()) {
        if (!control->visible() || control->accessibleRole() == arNone)
            continue;
        auto at = elements.end();
        // The comparison is strict, so a control stops behind one at the same place and creation
        // order is kept. Controls at (left, top) 50,10 then 0,40 then 5,10 end up as 5,10, then
        // 50,10, then 0,40.
        while (at != elements.begin() && before(control, *(at - 1)))
            --at;
        elements.insert(at, control);
    }
    return elements;
}

std::string shownText(std::string_view caption) {
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // Skips the marker and copies what follows it unexamined: "&Roll" gives "Roll" and "A &&
        // B" gives "A & B". A lone '&' at the very end has nothing to mark and stays.
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

void nameChanged(TForm& form, TControl& control) {
    if (form.window() == nullptr || control.accessibleName().empty())
        return;
    const std::vector<TControl*> elements = elementsOf(form);
    const auto it = std::find(elements.begin(), elements.end(), &control);
    if (it != elements.end())
        tell(form, platform::AccessibleChange::Name, std::size_t(it - elements.begin()));
}

void elementsChanged(TForm& form) {
    tell(form, platform::AccessibleChange::Elements, 0);
}

void focusMoved(TForm& form) {
    if (form.window() == nullptr)
        return;
    const std::vector<TControl*> elements = elementsOf(form);
    const TControl* focus = focusIn(form, elements);
    // With no focus this searches for null, which matches no element, so nothing is told.
    const auto it = std::find(elements.begin(), elements.end(), focus);
    if (it != elements.end())
        tell(form, platform::AccessibleChange::Focus, std::size_t(it - elements.begin()));
}

} // namespace accessibility

platform::AccessibleWindow TForm::describe() const {
    platform::AccessibleWindow described;
    described.dialog = application_.mainForm() != this;
    const std::vector<TControl*> elements = accessibility::elementsOf(*this);
    const TControl* focus = accessibility::focusIn(*this, elements);
    const platform::Point offset = scroll_.offset();
    for (const TControl* control : elements) {
        platform::AccessibleElement& element = described.elements.emplace_back();
        element.role = accessibility::platformRole(control->accessibleRole());
        element.name = control->accessibleName();
        element.description = control->accessibleDescription();
        element.target = control->accessibleTarget();
        const platform::Rect r = control->boundsRect();
        // Scrolling moves elements the opposite way: with an offset of 0,100, a top of 120 is
        // reported as 20.
        element.bounds = {r.left - offset.x, r.top - offset.y, r.right - offset.x,
                          r.bottom - offset.y};
        element.focused = control == focus;
        if (const auto* button = dynamic_cast<const TBitBtn*>(control))
            element.isDefault = button->isDefault();
        element.live = control->accessibleLive();
        element.actionable = accessibility::acts(*control);
    }
    return described;
}

void TForm::accessibleAction(std::size_t index) {
    const std::vector<TControl*> elements = accessibility::elementsOf(*this);
    // The index may come from an earlier description, so it is checked against the list as it is
    // now.
    if (index >= elements.size())
        return;
    TControl* control = elements[index];
    if (!accessibility::acts(*control) || !control->enabled())
        return;
    // Tested after the control's own state, so a disabled button does nothing here, even under a
    // modal window.
    if (!enabled_) {
        application_.pressedWhileModal();
        return;
    }
    handled(this, [control] { control->click(); });
}

} // namespace forms
