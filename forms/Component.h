// TObject and TComponent: the root of the layer's classes and ownership.
//
// A component is created with its owner and joins the owner's list; the owner
// destroys its components with itself, the last created first.  Destroying a
// component by hand takes it out of its owner's list.  The application owns
// the forms, a form owns its controls and timers.
#pragma once

#include "forms/Property.h"

#include <span>
#include <string>
#include <string_view>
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

protected:
    // Told once the layout has set the properties of every object in it.
    virtual void loaded() {}

    // Destroys the owned components now, the last created first.  A class
    // whose components refer back to it calls this first in its destructor,
    // while it is still whole.
    void destroyComponents();

private:
    friend class Binder;

    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};

} // namespace forms
