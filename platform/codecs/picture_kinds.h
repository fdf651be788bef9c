#pragma once
// The kinds of picture file both programs read and write, in one table: everything that
// names them (the dialogs' filters, the drop filter, the batch tool's options and help, the
// messages, the desktop entry) is derived from it. No Qt here.

#include <string>
#include <vector>

#include "platform/codecs/picture_files.h"

struct PictureKind {
  PictureFileKind kind;
  // As the desktop entry and the messages name it: "JPEG".
  const char* name;
  // In lower case, with the dot; the first is the one a store gives a bare name.
  std::vector<std::string> extensions;
  // What `--format` takes for it; the first is the one help and messages name.
  std::vector<std::string> format_names;
  const char* mime_type;
  // Its type in the store dialog: "JPEG image".
  const char* store_type;
  // What its store writes, for the batch tool's help: "an 8-bit RGB PNG".
  const char* stored_form;
  void (*load)(TBitmap& bitmap, const std::string& path, const LoadLimits& limits);
  void (*store)(const TBitmap& bitmap, const std::string& path, const StoreOptions& options,
                const WorkProgress& progress);
  // The longest side its files hold, 0 where the bitmap's own limit is the only one; a kind
  // with such a limit also refuses a picture without pixels.
  int max_stored_side;
  // The check of the whole file's size where the format limits it, else null.
  void (*check_stored_size)(int width, int height);
};

// Every kind, in the order the lists name them: BMP, JPEG, PNG, WebP.
const std::vector<PictureKind>& PictureKinds();
// The row of a kind other than Unsupported.
const PictureKind& PictureKindOf(PictureFileKind kind);
// The kind `--format` names ("jpeg"), or null.
const PictureKind* PictureKindNamed(const std::string& format_name);

// ".bmp, .jpg, .jpeg, .jpe, .png or .webp": every extension, for messages.
const std::string& PictureFileNames();
// "*.bmp;*.jpg;*.jpeg;*.jpe;*.png;*.webp": every extension as a pattern.
std::string PictureFilePatterns();
// The same of one kind: "*.jpg;*.jpeg;*.jpe".
std::string PictureFilePatterns(const PictureKind& kind);
// Each kind's first format name joined: "bmp, jpg, png or webp" with ", " and " or ", or
// "bmp|jpg|png|webp" with "|" and "|".
std::string FormatNames(const char* between, const char* last);
// "BMP, JPEG, PNG and WebP", or with another `last` between the last two ("... PNG or WebP").
std::string PictureKindNames(const char* last = " and ");
