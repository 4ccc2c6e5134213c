// Properties: fields that read and write like data but run their owner's rules.
//
// `Image1->Visible = false;` calls the control's setter, which invalidates the
// control's rectangle; `bool v = Image1->Visible;` calls its getter.  A
// property is a pointer to its owner plus the getter and setter chosen at
// compile time, so handler code reads like the program's own names while the
// layer keeps its state in private members.
#pragma once

namespace forms {

template <class Owner, class T, auto Get, auto Set> class Property {
public:
    explicit Property(Owner* owner) : owner_(owner) {}
    Property(const Property&) = delete;

    // `a->Visible = b->Visible` copies the value, not the property.
    Property& operator=(const Property& other) { return *this = static_cast<T>(other); }
    Property& operator=(const T& value) {
        (owner_->*Set)(value);
        return *this;
    }
    operator T() const { return (owner_->*Get)(); }
    // `Label->Font->Color = clRed` reaches through a property that holds a
    // pointer (or a smart one) to an object.
    T operator->() const { return (owner_->*Get)(); }

    friend bool operator==(const Property& property, const T& value) {
        return static_cast<T>(property) == value;
    }

private:
    Owner* owner_;
};

} // namespace forms
