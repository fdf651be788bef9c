#pragma once
// The wait cursor over every window of the program from construction to destruction: a
// command that takes a while shows it, and an error that ends the command takes it away on
// its way to the error box. Guards nest; the cursor returns when the last one goes. A new
// guard first repaints the visible windows, as the work that follows handles no events.

class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};
