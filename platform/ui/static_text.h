#pragma once
// A text in a box of fixed size, with an alignment and an optional sunken border. Never a
// tab stop.

#include "platform/ui/control.h"

class QLabel;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TControl {
 public:
  explicit TStaticText(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);
  TStaticBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TStaticBorderStyle border_style);

  std::string ShownText() const;

  // AutoSize is accepted as False only: the box keeps its size.
  void SetProperty(const std::string& name, const TPropertyValue& value) override;

 protected:
  void ShowCaption(const std::string& caption) override;

 private:
  QLabel* label_;
  TAlignment alignment_ = taLeftJustify;
  TStaticBorderStyle border_style_ = sbsNone;
};
