/*
 * Turns the exception that ended one enlargement into the line the batch tool prints. ErrorText
 * rethrows it and picks a text by its type: the tool's own errors stay as they are, running out of
 * memory and other standard exceptions get a full stop, and the readers' errors go through
 * ReaderErrorText. That adds, from WhatTheFileHolds, what the input's first bytes are whenever
 * they disagree with its name.
 */
#include "cli/error_text.h"

#include <cstdint>
#include <fstream>
#include <new>

#include "cli/command_line.h"
#include "cli/expand_picture_file.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/core/exception.h"
#include "platform/runtime/message_with_full_stop.h"

namespace {

// What the file's first bytes are, where its name says another kind; empty where they agree
// or the file cannot be read.
std::string WhatTheFileHolds(const std::string& input) {
  if (input.empty() || input == kStandardStream)
    return "";
  std::ifstream file(input, std::ios::binary);
  if (!file)
    return "";
  // At most sixteen bytes are read. A shorter file leaves gcount below that, and only the bytes
  // actually read are judged.
  std::uint8_t start[16] = {};
  file.read(reinterpret_cast<char*>(start), sizeof start);
  const auto held = static_cast<std::size_t>(file.gcount());
  const PictureFileKind kind = PictureFileKindOfBytes(start, held);
  // A name and content of the same kind give no addition, even when both are Unsupported, as for
  // garbage bytes in a file named x.txt.
  if (kind == PictureFileKindOf(input))
    return "";
  if (held == 0)
    return "the file is empty";
  if (kind == PictureFileKind::Unsupported)
    return "the file holds no " + PictureKindNames(" or ") + " picture";
  return std::string("the file holds a ") + PictureKindOf(kind).name + " picture";
}

// The designed text, and what the file holds when its reader refused it.
std::string ReaderErrorText(const std::exception& error, const std::string& input) {
  const std::string holds = WhatTheFileHolds(input);
  return MessageWithFullStop(holds.empty() ? std::string(error.what())
                                           : std::string(error.what()) + " (" + holds + ")");
}

}  // namespace

std::string ErrorText(std::exception_ptr error, const std::string& input) {
  try {
    // Rethrowing lets the clauses below choose by the exception's dynamic type. They are tried in
    // order, so a type must come before any base of it listed later.
    std::rethrow_exception(error);
  } catch (const BatchToolError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return MessageWithFullStop(EOutOfMemory().what());
  } catch (const EJPEG& e) {
    return ReaderErrorText(e, input);
  } catch (const EPNG& e) {
    return ReaderErrorText(e, input);
  } catch (const EWebP& e) {
    return ReaderErrorText(e, input);
  } catch (const EInvalidGraphic& e) {
    return ReaderErrorText(e, input);
  } catch (const EReadError& e) {
    return ReaderErrorText(e, input);
  } catch (const std::exception& e) {
    return MessageWithFullStop(e.what());
  } catch (...) {
    return "An error that gave no message.";
  }
}
