/*
 * Keeps one table from class name to factory, holding the layer's own controls and dialogs from
 * first use. Registration adds or overwrites an entry, and creation looks up the name and calls
 * its factory with the owner.
 */
#include "platform/ui/component_classes.h"

#include <map>

#include "platform/core/exception.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/file_dialogs.h"
#include "platform/ui/label.h"
#include "platform/ui/paint_box.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/static_text.h"

namespace {

template <class Class>
TComponentFactory FactoryOf() {
  return [](TComponent* owner) -> TComponent* { return new Class(owner); };
}

std::map<std::string, TComponentFactory>& Classes() {
  // A function-local static, so the table is built on first use, before any registration or
  // creation reaches it.
  static std::map<std::string, TComponentFactory> classes{
      {"TPaintBox", FactoryOf<TPaintBox>()},       {"TBitBtn", FactoryOf<TBitBtn>()},
      {"TSpeedButton", FactoryOf<TSpeedButton>()}, {"TLabel", FactoryOf<TLabel>()},
      {"TStaticText", FactoryOf<TStaticText>()},   {"TScrollBar", FactoryOf<TScrollBar>()},
      {"TOpenDialog", FactoryOf<TOpenDialog>()},   {"TSaveDialog", FactoryOf<TSaveDialog>()},
  };
  return classes;
}

}  // namespace

void RegisterComponentClass(const std::string& class_name, TComponentFactory factory) {
  // operator[] inserts a new name or replaces an existing factory, a built-in class included.
  Classes()[class_name] = std::move(factory);
}

TComponent* CreateComponentOfClass(const std::string& class_name, TComponent* owner) {
  const auto found = Classes().find(class_name);
  if (found == Classes().end())
    throw EInvalidArgument("Class " + class_name + " not found");
  return found->second(owner);
}
