#pragma once
// A line of text on the window's background; plain text, never markup. With AutoSize (the
// default) the label grows to fit a new text.

#include "platform/ui/control.h"

class QLabel;

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return auto_size_; }
  void SetAutoSize(bool auto_size) { auto_size_ = auto_size; }

  // What the label shows.
  std::string ShownText() const;

  void SetProperty(const std::string& name, const TPropertyValue& value) override;

 protected:
  void ShowCaption(const std::string& caption) override;

 private:
  QLabel* label_;
  bool auto_size_ = true;
};
