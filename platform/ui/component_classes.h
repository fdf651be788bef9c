#pragma once
// The component classes a form description may name, by class name. The layer's controls
// and dialogs are there from the start; a program adds its own components.

#include <functional>
#include <string>

#include "platform/runtime/component.h"

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Adds or replaces the class `class_name`.
void RegisterComponentClass(const std::string& class_name, TComponentFactory factory);

// A new component of class `class_name` owned by `owner`; EInvalidArgument
// "Class ... not found" for a class that is not registered.
TComponent* CreateComponentOfClass(const std::string& class_name, TComponent* owner);
