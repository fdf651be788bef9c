#pragma once
// The floating-point mode that the three-fold blends rely on, set once by each program's
// main block before any enlargement runs.

#include <cstdint>

// x87 control word: 64-bit significand, rounding to nearest with ties to even, every
// exception masked.
inline constexpr std::uint16_t kX87ControlWord = 0x037F;

// Puts the x87 unit into kX87ControlWord and the SSE unit's rounding to nearest (its other
// MXCSR bits are kept).
void SetFloatingPointMode();

// The current x87 control word and SSE MXCSR, for checks.
std::uint16_t CurrentX87ControlWord();
std::uint32_t CurrentMxcsr();

// Both control registers of one thread, so that the threads an enlargement starts compute in
// exactly the mode of the thread that called it.
struct FloatingPointMode {
  std::uint16_t x87_control;
  std::uint32_t mxcsr;
};
FloatingPointMode CurrentFloatingPointMode() noexcept;
void LoadFloatingPointMode(const FloatingPointMode& mode) noexcept;
