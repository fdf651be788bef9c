/*
 * Reads a form description's values as typed values and turns away unknown names. The base
 * SetProperty and SetEvent reject every name they get, so a derived component handles its own
 * names and passes the rest here. Each typed helper goes through ValueOf, which throws
 * EInvalidArgument naming the property.
 */
#include "platform/ui/described_component.h"

#include "platform/core/exception.h"

namespace {

[[noreturn]] void Reject(const std::string& name) {
  throw EInvalidArgument("Invalid property value: " + name);
}

template <class T>
const T& ValueOf(const std::string& name, const TPropertyValue& value) {
  // std::get_if gives null when the variant holds another alternative, so an int property given as
  // text is rejected, not converted.
  if (const T* typed = std::get_if<T>(&value))
    return *typed;
  Reject(name);
}

}  // namespace

void DescribedComponent::SetProperty(const std::string& name, const TPropertyValue&) {
  throw EInvalidArgument("Property " + name + " does not exist");
}

void DescribedComponent::SetEvent(const std::string& name, TNotifyEvent) {
  throw EInvalidArgument("Property " + name + " does not exist");
}

int IntValue(const std::string& name, const TPropertyValue& value) {
  return ValueOf<int>(name, value);
}

bool BoolValue(const std::string& name, const TPropertyValue& value) {
  return ValueOf<bool>(name, value);
}

std::string TextValue(const std::string& name, const TPropertyValue& value) {
  return ValueOf<std::string>(name, value);
}

TColor ColorValue(const std::string& name, const TPropertyValue& value) {
  return ValueOf<TColor>(name, value);
}

TFont FontValue(const std::string& name, const TPropertyValue& value) {
  return ValueOf<TFont>(name, value);
}

int EnumValue(const std::string& name, const TPropertyValue& value,
              std::initializer_list<const char*> allowed) {
  // The index counts from 0 in the order of `allowed`. For
  // {"bsNone","bsSingle","bsSizeable","bsDialog"}, "bsSizeable" gives 2. A value that is not text,
  // or is text outside the list, is rejected.
  const std::string& identifier = ValueOf<std::string>(name, value);
  int index = 0;
  for (const char* candidate : allowed) {
    if (identifier == candidate)
      return index;
    ++index;
  }
  Reject(name);
}
