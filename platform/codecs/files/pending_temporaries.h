#pragma once
// The hidden temporary files of the stores in progress, which SIGTERM, SIGINT and SIGHUP
// remove before they end the process, however many stores run at once. The signal handler
// only reads fixed slots and unlinks, so it may interrupt any thread at any point: a slot is
// claimed, filled and only then marked as a file being made, and whoever takes it first (the
// store forgetting it or the handler removing it) owns it. Other threads run on while a
// handler works, so it waits for a file being made, and no store begins one once it has
// started.

#include <string>

class PendingTemporary {
 public:
  PendingTemporary() = default;
  PendingTemporary(const PendingTemporary&) = delete;
  PendingTemporary& operator=(const PendingTemporary&) = delete;
  ~PendingTemporary() { Forget(); }

  // Registers the file `name` of the folder open as `folder`, before the file is made, so
  // that no moment leaves a file unregistered. False when the name is longer than a file
  // name may be or when every slot is taken (many more stores than ever run at once).
  // The handlers are installed at the first registration, for each of the three signals
  // whose action is still the default; a signal that is ignored or handled elsewhere is
  // left alone.
  bool Register(int folder, const std::string& name);
  // The file now exists under the registered name (or its making failed: Forget follows).
  void Created();
  // Forgets the name (the file was renamed or removed). False when a handler on another
  // thread is removing it at this moment: the process is then ending, and `folder` must stay
  // open until it does.
  bool Forget();
  bool registered() const { return slot_ >= 0; }

 private:
  int slot_ = -1;
};
