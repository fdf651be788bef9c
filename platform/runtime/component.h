#pragma once
// The layer's component: an object with an owner, which frees it, a name and a tag.

#include <cstdint>
#include <string>
#include <vector>

class TComponent {
 public:
  // `owner` may be null; otherwise the owner frees this component when it is freed.
  explicit TComponent(TComponent* owner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Frees the owned components, the last created first, then leaves the owner's list.
  virtual ~TComponent();

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

 private:
  void RemoveComponent(TComponent* component);

  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::string name_;
  std::intptr_t tag_ = 0;
};
