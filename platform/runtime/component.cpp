/*
 * When an owner is destroyed, it deletes the components it owns, newest first.
 */
#include "platform/runtime/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // Loops on back() because each delete shrinks components_ through RemoveComponent.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    delete last;  // its destructor takes it out of components_
  }
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::RemoveComponent(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
}
