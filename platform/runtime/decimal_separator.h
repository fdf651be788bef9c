#pragma once
// The decimal separator of the user's regional settings.

#include <string>

// The decimal point of the current C locale's LC_NUMERIC category (the main block sets it
// from the environment), or a full stop where the locale gives none.
std::string DecimalSeparator();
