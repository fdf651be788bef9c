#pragma once
// The enlarged pictures computed position by position from the cell routines, with no passes:
// what each destination pixel must hold, against which the passes are checked.

#include "tests/support/picture.h"

Picture ExpectedExpand2x(const Picture& source);
Picture ExpectedExpand3x(const Picture& source);
