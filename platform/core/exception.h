#pragma once
// The layer's error classes. Every error carries the text a user is shown as what().

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Misuse of a graphic object, such as a row request outside a bitmap.
class EInvalidGraphicOperation : public Exception {
  using Exception::Exception;
};
// A picture file whose content is not a picture the reader accepts.
class EInvalidGraphic : public Exception {
  using Exception::Exception;
};
// A stream that ends before the data that must be read from it.
class EReadError : public Exception {
  using Exception::Exception;
};
// A stream that stops accepting data before all of it is written.
class EWriteError : public Exception {
  using Exception::Exception;
};
// A file that cannot be opened for reading.
class EFOpenError : public Exception {
  using Exception::Exception;
};
// A file that cannot be created for writing.
class EFCreateError : public Exception {
  using Exception::Exception;
};
// A size that cannot be represented or allocated.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};
// An integer operation whose result leaves its type's range.
class EIntOverflow : public Exception {
 public:
  EIntOverflow() : Exception("Integer overflow") {}
};
// A fatal error reported by the JPEG decoder.
class EJPEG : public Exception {
  using Exception::Exception;
};
// A PNG file that the PNG library cannot decode; the text names the library's reason.
class EPNG : public Exception {
  using Exception::Exception;
};
// A WebP file that libwebp cannot decode or a picture it cannot encode; the text says why.
class EWebP : public Exception {
  using Exception::Exception;
};
// An argument outside what an operation accepts.
class EInvalidArgument : public Exception {
  using Exception::Exception;
};
