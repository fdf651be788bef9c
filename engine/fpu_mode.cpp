#include "engine/fpu_mode.h"

#include <xmmintrin.h>

#if !defined(__x86_64__)
#error "the floating-point mode is set for the x87 and SSE units of x86-64"
#endif

// All x87 exceptions stay masked: nothing in this program turns a floating-point trap into
// an error it could report, so an unmasked one would kill the process, and the blends (small
// non-negative sums of products) raise none anyway.
void SetFloatingPointMode() {
  const std::uint16_t control = kX87ControlWord;
  asm volatile("fldcw %0" : : "m"(control));
  _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST);
}

std::uint16_t CurrentX87ControlWord() {
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  return control;
}

std::uint32_t CurrentMxcsr() {
  return _mm_getcsr();
}

FloatingPointMode CurrentFloatingPointMode() noexcept {
  FloatingPointMode mode;
  asm volatile("fnstcw %0" : "=m"(mode.x87_control));
  mode.mxcsr = _mm_getcsr();
  return mode;
}

// Pending x87 exception flags are cleared first, so that loading a control word raises nothing.
void LoadFloatingPointMode(const FloatingPointMode& mode) noexcept {
  asm volatile("fnclex\n\tfldcw %0" : : "m"(mode.x87_control));
  _mm_setcsr(mode.mxcsr);
}
