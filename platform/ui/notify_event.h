#pragma once
// Event handlers of the layer's controls: a callable that receives the control that raised
// the event.

#include <functional>

#include "platform/runtime/component.h"

// Every sender is a component.
using TObject = TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;
