#pragma once
// The common file dialogs. Execute shows the dialog modally and gives true with FileName
// set when the user confirms a name. Tests answer in place of the user.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/ui/described_component.h"

class TOpenDialog : public TComponent, public DescribedComponent {
 public:
  explicit TOpenDialog(TComponent* owner);

  // Pairs of description and patterns: "images|*.bmp;*.jpg".
  std::string Filter;
  // Added with a full stop to a confirmed name that has no extension, unless the chosen
  // filter names one (its first pattern "*.png" gives "png"); empty: nothing.
  std::string DefaultExt;
  // The filter chosen, counted from 1: the one shown first, and the user's last choice.
  int FilterIndex = 1;
  // The full path of the file chosen by the last Execute that returned true; set before
  // Execute, the name the dialog opens with, in its folder.
  std::string FileName;
  // Files to offer besides, most recent first: the dialog lists them, and their folders
  // among its places and in its history.
  std::vector<std::string> RecentFiles;

  // The filter (counted from 1) whose patterns take `file_name`'s extension, in any case of
  // letters; FilterIndex where none does.
  int FilterIndexOf(const std::string& file_name) const;

  // The open dialog does not insist that the named file exists; the save dialog replaces
  // an existing file without asking.
  bool Execute();

  // Answers Execute in place of the user while set: the name typed and confirmed, or no
  // name for a cancel.
  using TAnswer = std::function<std::optional<std::string>(const TOpenDialog& dialog)>;
  static void SetAnswer(TAnswer answer);

  virtual bool IsSaveDialog() const { return false; }

  void SetProperty(const std::string& name, const TPropertyValue& value) override;

 private:
  std::optional<std::string> AskUser();
};

class TSaveDialog : public TOpenDialog {
 public:
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}
  bool IsSaveDialog() const override { return true; }
};
