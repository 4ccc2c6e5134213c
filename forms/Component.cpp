#include "forms/Component.h"

#include <algorithm>

namespace forms {

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr)
        owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    destroying();
    destroyComponents();
    if (owner_ != nullptr)
        std::erase(owner_->components_, this);
}

void TComponent::destroyComponents() {
    while (!components_.empty()) {
        TComponent* last = components_.back();
        components_.pop_back();
        last->owner_ = nullptr;
        last->destroying();
        delete last;
    }
}

} // namespace forms
