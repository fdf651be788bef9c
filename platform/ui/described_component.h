#pragma once
// A component whose settings a form description gives, one property at a time.

#include <string>

#include "platform/ui/form_description.h"
#include "platform/ui/notify_event.h"

class DescribedComponent {
 public:
  virtual ~DescribedComponent() = default;
  // Throws EInvalidArgument for a property the component does not have or a value of the
  // wrong kind.
  virtual void SetProperty(const std::string& name, const TPropertyValue& value);
  virtual void SetEvent(const std::string& name, TNotifyEvent handler);
};

// Typed access to a setting's value; EInvalidArgument naming the property otherwise.
int IntValue(const std::string& name, const TPropertyValue& value);
bool BoolValue(const std::string& name, const TPropertyValue& value);
std::string TextValue(const std::string& name, const TPropertyValue& value);
TColor ColorValue(const std::string& name, const TPropertyValue& value);
TFont FontValue(const std::string& name, const TPropertyValue& value);

// The one identifier of `allowed` that `value` names, as its index.
int EnumValue(const std::string& name, const TPropertyValue& value,
              std::initializer_list<const char*> allowed);
