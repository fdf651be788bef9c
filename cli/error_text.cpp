#include "cli/error_text.h"

#include <new>

#include "cli/expand_picture_file.h"
#include "platform/core/exception.h"
#include "platform/runtime/message_with_full_stop.h"

std::string ErrorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const BatchToolError& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return MessageWithFullStop(EOutOfMemory().what());
  } catch (const std::exception& e) {
    return MessageWithFullStop(e.what());
  } catch (...) {
    return "Unknown error.";
  }
}
