#pragma once
// The main window's form description.

#include "platform/ui/form_description.h"

const TFormDescription& Form1Description();
