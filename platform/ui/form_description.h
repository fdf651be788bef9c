#pragma once
// A window's form description as data: the window's settings and, in creation order, a
// record per component with its class, its name and its settings. The layer builds the
// window from it (TForm::LoadFromDescription).

#include <string>
#include <variant>
#include <vector>

#include "platform/ui/graphics.h"

// The name of one of the form's published methods, bound to an event ("OnClick").
struct THandlerName {
  std::string Name;
};

// Texts, numbers, flags, colours, fonts and handlers. An enumeration or a set is given by
// its identifiers as text ("sbVertical", "biSystemMenu,biMinimize").
using TPropertyValue = std::variant<int, bool, std::string, TColor, TFont, THandlerName>;

struct TPropertySetting {
  std::string Name;
  TPropertyValue Value;
};

struct TComponentRecord {
  std::string ClassName;
  std::string Name;
  std::vector<TPropertySetting> Properties;
};

struct TFormDescription {
  std::string ClassName;
  std::string Name;
  std::vector<TPropertySetting> Properties;
  std::vector<TComponentRecord> Components;
};
