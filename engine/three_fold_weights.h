#pragma once
// The five weights of the three-fold blends, each the extended-precision (64-bit significand)
// value nearest to its decimal. The blends must run on the x87 unit in extended precision:
// g++ on x86-64 maps long double to exactly that format.

#include <cfloat>

static_assert(LDBL_MANT_DIG == 64, "three-fold blends need the x87 extended format");
#ifdef __FAST_MATH__
#error "the three-fold blends need exact IEEE rounding; do not build them with -ffast-math"
#endif

using ExtendedFloat = long double;

inline constexpr ExtendedFloat kWeightNear2 = 0.66L;      // two-weight blend, nearer pixel
inline constexpr ExtendedFloat kWeightFar2 = 0.33L;       // two-weight blend, farther pixel
inline constexpr ExtendedFloat kWeightNearest4 = 0.36L;   // four-weight blend, nearest pixel
inline constexpr ExtendedFloat kWeightAdjacent4 = 0.23L;  // sharing its row or its column
inline constexpr ExtendedFloat kWeightFarthest4 = 0.18L;  // diagonally opposite
