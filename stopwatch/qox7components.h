#pragma once
// The cycle-counter stopwatch: a non-visual component that calibrates the processor's
// time-stamp counter against the millisecond counter when it is created, and reports the
// stretch between Start and Stop in microseconds.

#include <cstdint>
#include <string>

#include "platform/runtime/component.h"
#include "stopwatch/stopwatch_clocks.h"

class Tqox7Timer : public TComponent {
 public:
  // Joins `owner` (which frees it), takes the clocks in place now for its whole life, then
  // calibrates: busy for 500 ms or a little more.
  explicit Tqox7Timer(TComponent* owner);
  // Joins `owner` and takes the clocks as above, but takes the counter's rate as known (from
  // the kernel, for a short-lived process) instead of calibrating: returns at once, and both
  // marks hold the counter's reading at creation.
  Tqox7Timer(TComponent* owner, double ticks_per_microsecond);
  ~Tqox7Timer() override;

  // The processor's time-stamp counter now.
  std::int64_t ReadCounter() const;
  void Start();
  void Stop();
  // (StopCount − StartCount) ÷ TicksPerMicrosecond; EIntOverflow when the difference of
  // the two marks leaves the signed 64-bit range.
  double ElapsedMicroseconds() const;
  // ElapsedMicroseconds as MicrosecondsText writes it.
  std::string ElapsedText() const;

 private:
  void Calibrate();
  std::uint32_t ReadTicks() const;

  // Bound once, so that Start and Stop read the counter without looking anything up.
  const StopwatchClocks Clocks;
  double TicksPerMicrosecond = 0;
  std::int64_t StartCount = 0;  // until the first Start: the calibration's first reading
  std::int64_t StopCount = 0;   // until the first Stop: the calibration's last reading
};

// Microseconds as every time text of the programs reads: "#####0.0###", with the user's
// decimal separator.
std::string MicrosecondsText(double microseconds);
