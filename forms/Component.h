// TObject and TComponent: the root of the layer's classes and ownership.
//
// A component is created with its owner and joins the owner's list; the owner
// destroys its components with itself, the last created first.  Destroying a
// component by hand takes it out of its owner's list.  The application owns
// the forms, a form owns its controls and timers.
//
// A handler may destroy the very component it was called on (a click that
// frees its own picture, a key that deletes its own form).  So every
// component carries a liveness flag that its destruction clears first, and
// Weak<T> refers to a component through it: whoever runs a handler and
// wants to go on with the same object afterwards holds a Weak and checks it
// once the handler returns.  An owner clears the flag of each component
// before it deletes it, so that none is handed out while its own (most
// derived) destructor runs; a class deleted by hand whose destructor does
// more than free memory calls destroying() first.  Debug builds check that
// no Weak hands out a component whose derived part is gone already.
#pragma once

#include "forms/Property.h"

#include <cassert>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace forms {

class TObject {
public:
    virtual ~TObject() = default;
    // The class name the layouts use ("TImage").
    virtual std::string_view ClassName() const { return "TObject"; }
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    std::string_view ClassName() const override { return "TComponent"; }

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    Property<TComponent, std::string, &TComponent::name, &TComponent::setName> Name{this};

    TComponent* owner() const { return owner_; }
    std::span<TComponent* const> components() const { return components_; }

    // True while a layout sets this component's properties.
    bool loading() const { return loading_; }

    // Shared with every Weak to this component; false once it is being
    // destroyed.
    std::shared_ptr<const bool> liveness() const { return alive_; }

protected:
    // Told once the layout has set the properties of every object in it.
    virtual void loaded() {}

    // Destroys the owned components now, the last created first.  A class
    // whose components refer back to it calls this first in its destructor,
    // while it is still whole.
    void destroyComponents();
    // Marks the component as going; a class whose destructor does more than
    // free memory calls this first, so that no Weak hands it out meanwhile.
    void destroying() { *alive_ = false; }

private:
    friend class Binder;

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};

// A reference to a component that turns null once the component goes.
template <class T> class Weak {
public:
    Weak() = default;
    Weak(T* object) : object_(object) { // NOLINT: converts like a pointer
        if (object_ != nullptr) {
            alive_ = object_->liveness();
#ifndef NDEBUG
            type_ = &typeid(*object_);
#endif
        }
    }

    T* get() const {
        if (!alive_ || !*alive_)
            return nullptr;
#ifndef NDEBUG
        assert(typeid(*object_) == *type_ &&
               "a component half destroyed: its class's destructor calls destroying() first");
#endif
        return object_;
    }
    T* operator->() const {
        return get();
    }
    explicit operator bool() const {
        return get() != nullptr;
    }
    // Whether it was made from `object`, live or not (for the component's
    // own teardown, when get() is already null).
    bool refersTo(const T* object) const {
        return object_ != nullptr && object_ == object;
    }
    void reset() {
        *this = Weak();
    }
    friend bool operator==(const Weak& weak, const T* object) {
        return weak.get() == object;
    }

private:
    T* object_ = nullptr;
    std::shared_ptr<const bool> alive_;
#ifndef NDEBUG
    const std::type_info* type_ = nullptr; // the class it was made as
#endif
};

} // namespace forms
