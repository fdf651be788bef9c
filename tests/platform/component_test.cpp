/*
 * Checks that deleting a TComponent frees every component it owns exactly once, that a component
 * deleted early drops out of its owner's list, and that name and tag are kept as set.
 */
#include "platform/runtime/component.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Recorder : TComponent {
  Recorder(TComponent* owner, std::vector<int>& freed, int id)
      : TComponent(owner), freed_(freed), id_(id) {}
  ~Recorder() override { freed_.push_back(id_); }
  std::vector<int>& freed_;
  int id_;
};

TEST(Component, OwnerFreesWhatItOwnsOnce) {
  std::vector<int> freed;
  auto* owner = new TComponent(nullptr);
  new Recorder(owner, freed, 1);
  auto* second = new Recorder(owner, freed, 2);
  new Recorder(owner, freed, 3);
  delete second;  // leaves the owner's list
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  // Item 2 went with its own delete, and the owner then freed 3 before 1, so it frees its list
  // from the last one added back to the first.
  EXPECT_EQ(freed, (std::vector<int>{2, 3, 1}));
}

TEST(Component, KeepsNameAndTag) {
  TComponent component(nullptr);
  component.SetName("xtimer");
  component.SetTag(42);
  EXPECT_EQ(component.Name(), "xtimer");
  EXPECT_EQ(component.Tag(), 42);
}

}  // namespace
