#include "platform/codecs/picture_row_reader.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "platform/codecs/bmp/bmp_decoder.h"
#include "platform/codecs/files/input_file.h"
#include "platform/codecs/files/prefixed_stream.h"
#include "platform/codecs/jpeg/jpeg_decoder.h"
#include "platform/codecs/png/png_decoder.h"
#include "platform/core/checked_size.h"

namespace {

// A format's reader together with what it reads from: the reader is made after its input and
// destroyed before it.
template <class Input>
class ReaderWithInput final : public PictureRowReader {
 public:
  template <class... Arguments>
  explicit ReaderWithInput(Arguments&&... arguments)
      : input_(std::forward<Arguments>(arguments)...) {}

  Input& input() { return input_; }
  void Read(std::unique_ptr<PictureRowReader> rows) {
    rows_ = std::move(rows);
    width_ = rows_->Width();
    height_ = rows_->Height();
  }

  std::size_t HeldBytes() const override { return rows_->HeldBytes(); }
  void Start(std::size_t held_bytes) override { rows_->Start(held_bytes); }
  void ReadRow(std::uint32_t* row) override { rows_->ReadRow(row); }

 private:
  Input input_;
  std::unique_ptr<PictureRowReader> rows_;
};

template <class Open>
std::unique_ptr<PictureRowReader> WithFile(std::unique_ptr<InputFile> file, Open open) {
  auto reader = std::make_unique<ReaderWithInput<std::unique_ptr<InputFile>>>(std::move(file));
  std::unique_ptr<PictureRowReader> rows = open(*reader->input());
  if (!rows)
    return nullptr;
  reader->Read(std::move(rows));
  return reader;
}

// A regular file, by its name alone: a pipe is not opened, so nothing of it is lost.
bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A stream with the first bytes taken from it for its signature, which its reader is given
// again.
class StreamStart {
 public:
  explicit StreamStart(const std::string& path) : file_(path) {
    while (held_ < sizeof start_) {
      const std::size_t got = file_.ReadSome(start_ + held_, sizeof start_ - held_);
      if (got == 0)
        break;
      held_ += got;
    }
    whole_.emplace(start_, held_, file_);
  }
  StreamStart(const StreamStart&) = delete;
  StreamStart& operator=(const StreamStart&) = delete;

  PictureFileKind Kind() const { return PictureFileKindOfBytes(start_, held_); }
  ByteStream& Whole() { return *whole_; }

 private:
  InputFile file_;
  std::uint8_t start_[16] = {};  // enough for every signature read here
  std::size_t held_ = 0;
  std::optional<PrefixedStream> whole_;
};

}  // namespace

std::unique_ptr<PictureRowReader> OpenPictureRowStream(const std::string& path,
                                                       const LoadLimits& limits, TBitmap& picture) {
  auto stream = std::make_unique<ReaderWithInput<StreamStart>>(path);
  StreamStart& start = stream->input();
  switch (start.Kind()) {
    case PictureFileKind::Jpeg:
      stream->Read(OpenJpegRows(start.Whole(), limits));
      return stream;
    case PictureFileKind::Png:
      stream->Read(OpenPngRows(start.Whole(), limits));
      return stream;
    default:
      LoadPictureStream(picture, start.Whole(), limits);
      return nullptr;
  }
}

std::unique_ptr<PictureRowReader> OpenPictureRows(const std::string& path, PictureFileKind kind,
                                                  const LoadLimits& limits) {
  switch (kind) {
    case PictureFileKind::Bmp: {
      // Rows are found by their offset, which a pipe does not allow.
      if (!IsRegularFile(path))
        return nullptr;
      auto file = std::make_unique<InputFile>(path);
      // An empty file is a picture of 0 × 0, as the whole-picture reader says.
      if (!file->Seekable() || file->Size() == 0)
        return nullptr;
      return WithFile(std::move(file), [&](InputFile& f) { return OpenBmpRows(f, limits); });
    }
    case PictureFileKind::Jpeg:
      return WithFile(std::make_unique<InputFile>(path),
                      [&](InputFile& f) { return OpenJpegRows(f, limits); });
    case PictureFileKind::Png:
      return WithFile(std::make_unique<InputFile>(path),
                      [&](InputFile& f) { return OpenPngRows(f, limits); });
    case PictureFileKind::WebP:
    case PictureFileKind::Unsupported:
      break;
  }
  return nullptr;
}

void ReadAllRows(PictureRowReader& reader, TBitmap& picture) {
  picture.SetPixelFormat(pf32bit);  // the rows' words are final
  picture.SetSize(reader.Width(), reader.Height());
  reader.Start(CheckedPixelBytes(static_cast<std::size_t>(picture.Width()),
                                 static_cast<std::size_t>(picture.Height())));
  for (int row = 0; row < picture.Height(); ++row)
    reader.ReadRow(picture.ScanLine(row));
}
