/*
 * Keeps the links between owners and owned components consistent in both directions. The
 * constructor enters a component in its owner's list and the destructor takes it out, so a
 * component may be deleted directly or through its owner.
 */
#include "platform/controls/component.h"

#include <algorithm>

#include "platform/errors.h"

namespace pelagon {

TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) {
        owner->InsertComponent(this);
    }
}

TComponent::~TComponent() {
    destroying_ = true;
    DestroyComponents();
    if (owner_ != nullptr) {
        owner_->RemoveComponent(this);
    }
}

TComponent* TComponent::Components(int32_t index) const {
    if (index < 0 || index >= ComponentCount()) {
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return components_[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    // Looks at directly owned components only, not at theirs. An empty name finds nothing, though
    // unnamed components may exist.
    for (TComponent* component : components_) {
        if (!name.empty() && component->Name() == name) {
            return component;
        }
    }
    return nullptr;
}

void TComponent::DestroyComponents() {
    // Each destructor removes its component from the list.
    while (!components_.empty()) {
        // The last element is fetched anew each time, since a destructor may delete siblings too.
        delete components_.back();
    }
}

void TComponent::SetName(const std::string& name) {
    name_ = name;
}

void TComponent::InsertComponent(TComponent* component) {
    // Added before owner_ is set, so a failed allocation leaves the component unowned.
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto found = std::find(components_.begin(), components_.end(), component);
    if (found != components_.end()) {
        components_.erase(found);
    }
    component->owner_ = nullptr;
}

}  // namespace pelagon
