// The binder: gives a layout (Layout.h) its meaning for one form.
//
// A form class names its fields and handlers in declare():
//
//     void declare(forms::Declarations& d) override {
//         d.field("Image1", Image1);
//         d.handler("CoolForm1Click", this, &TMainForm::CoolForm1Click);
//     }
//
// bindLayout() then sets the form's own properties, creates the layout's
// objects in layout order by class name from the binder's class table (each
// owned by the form, each control on top of the ones before it), fills the
// declared field of the same name, and sets each object's properties in
// layout order, so a setter sees the ones above it (binding OnTimer after
// Interval starts the timer with its interval).  Events bind to declared
// handlers by name, checked against the event's type.  While its properties
// are set an object is loading (TComponent::loading()); once the whole
// layout is set, each object is told loaded(), in creation order.  Every mistake (an
// unknown class, property, value or handler, a value of the wrong kind, a
// handler or field of the wrong type, a declared field the layout does not
// create) is a LayoutError naming the file and line.
#pragma once

#include "forms/Types.h"

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace forms {

class TComponent;
class TForm;

class Declarations {
public:
    // The layout's object `name` is stored into `reference`; the object must
    // be a T.
    template <class T> void field(std::string name, T*& reference) {
        static_assert(std::is_base_of_v<TComponent, T>);
        fields_.push_back({std::move(name), [&reference](TComponent* object) {
                               auto* typed = dynamic_cast<T*>(object);
                               reference = typed;
                               return typed != nullptr;
                           }});
    }

    // `method` of `object` serves the events whose type it matches:
    // TNotifyEvent, TMouseEvent, TMouseMoveEvent or TKeyPressEvent (a method
    // of any other kind does not compile).
    template <class C, class... Args>
    void handler(std::string name, C* object, void (C::*method)(TObject*, Args...)) {
        using Bound = Event<void(TObject*, Args...)>;
        handlers_.emplace_back(
            std::move(name),
            Handler(std::in_place_type<Bound>, [object, method](TObject* sender, Args... args) {
                (object->*method)(sender, std::forward<Args>(args)...);
            }));
    }

private:
    friend class Binder;

    using Handler = std::variant<TNotifyEvent, TMouseEvent, TMouseMoveEvent, TKeyPressEvent>;
    struct Field {
        std::string name;
        std::function<bool(TComponent*)> assign; // false: the object is of another class
    };

    std::vector<Field> fields_;
    std::vector<std::pair<std::string, Handler>> handlers_;
};

// Reads the layout text and binds it to the form; `file` names it in errors.
// Throws LayoutError for the layout's mistakes, and for any LoadError of what
// a property loads (a resource missing or not a picture, a damaged stored
// shape), on that property's line; other errors of the objects' own setters
// (EOutOfResources from a timer) pass through unchanged.
void bindLayout(TForm& form, std::string_view text, const std::string& file);

} // namespace forms
