#include "cli/expand_many_files.h"

#include <unistd.h>

#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <utility>

#include "cli/error_text.h"
#include "cli/escaped_name.h"
#include "cli/progress_line.h"
#include "cli/same_file.h"
#include "cli/standard_output.h"
#include "cli/streamed_enlargement.h"
#include "platform/codecs/picture_files.h"
#include "platform/codecs/picture_kinds.h"
#include "platform/runtime/file_name_parts.h"

namespace {

namespace fs = std::filesystem;

// Stores run beside the next enlargements: a replaced file waits for the disk before its
// rename, so a few at once hide that wait.
constexpr std::size_t kStoresInFlight = 4;

// The same text for every name of one file (symbolic links, "./", "..").
std::string FileKey(const std::string& path) {
  std::error_code error;
  const fs::path canonical = fs::weakly_canonical(path, error);
  return error ? fs::path(path).lexically_normal().string() : canonical.string();
}

// An input that is not enlarged because its output would overwrite another file of the run.
class OutputClashError : public BatchToolError {
  using BatchToolError::BatchToolError;
};

// One input on its way: its store in flight, or the error that ended it.
struct InFlight {
  std::string input;
  std::string time_text;
  std::future<void> stored;  // not valid when `error` is set
  std::exception_ptr error;
};

}  // namespace

const char* ExtensionOf(PictureFileKind format) {
  return PictureKindOf(format == PictureFileKind::Unsupported ? PictureFileKind::Bmp : format)
      .extensions.front()
      .c_str();
}

std::string OutputPathFor(const std::string& output_dir, const std::string& input,
                          PictureFileKind format) {
  const std::string name = ExtractFileName(input);
  const std::string stem = name.substr(0, name.size() - ExtractFileExt(name).size());
  return (fs::path(output_dir) / (stem + ExtensionOf(format))).string();
}

bool ExpandManyFiles(const CommandLine& line, BatchStopwatch& stopwatch) {
  std::set<std::string> input_keys;
  std::set<FileIdentity> input_files;  // hard links share these, not their names
  for (const std::string& input : line.inputs) {
    input_keys.insert(FileKey(input));
    if (const std::optional<FileIdentity> identity = IdentityOf(input))
      input_files.insert(*identity);
  }
  std::map<std::string, std::string> earlier_outputs;  // output key -> the input it came from

  ProgressLine progress(stderr, isatty(STDERR_FILENO) == 1, static_cast<int>(line.inputs.size()));
  progress.Show(0);
  bool all_done = true;
  int done = 0;
  std::deque<InFlight> in_flight;  // in the order of the inputs, which the lines keep
  const auto finish_oldest = [&] {
    InFlight oldest = std::move(in_flight.front());
    in_flight.pop_front();
    if (!oldest.error) {
      try {
        oldest.stored.get();
      } catch (...) {
        oldest.error = std::current_exception();
      }
    }
    progress.Remove();
    if (oldest.error) {
      all_done = false;
      std::fprintf(stderr, "bitmap-expand: %s: %s\n", EscapedName(oldest.input).c_str(),
                   EscapedName(ErrorText(oldest.error, oldest.input)).c_str());
    } else {
      WriteStandardOutput(oldest.time_text + "\t" + EscapedName(oldest.input) + "\n");
    }
    progress.Show(++done);
  };

  const PictureFileKind format = line.request.format.value_or(PictureFileKind::Bmp);
  for (const std::string& input : line.inputs) {
    ExpandRequest request = line.request;
    request.input = input;
    request.output = OutputPathFor(line.output_dir, input, format);
    InFlight next;
    next.input = input;
    try {
      const std::string output_key = FileKey(request.output);
      const std::optional<FileIdentity> output_file = IdentityOf(request.output);
      if (input_keys.count(output_key) != 0 || (output_file && input_files.count(*output_file)))
        throw OutputClashError("its output " + request.output + " would replace an input");
      const auto [earlier, first] = earlier_outputs.emplace(output_key, input);
      if (!first) {
        throw OutputClashError("its output " + request.output + " is also the output of " +
                               earlier->second);
      }
      if (StreamsTo(request)) {
        // Written band by band here; what is left for the store, its disk sync and rename,
        // runs beside the next files.
        StreamedEnlargement enlargement =
            EnlargeInBands(request, stopwatch, BandSizesFor(OutputKind(request)));
        next.time_text = std::move(enlargement.time_text);
        while (in_flight.size() >= kStoresInFlight)
          finish_oldest();
        next.stored = std::async(std::launch::async,
                                 [store = std::move(enlargement.store)] { store->Commit(); });
      } else {
        // A form written from the whole picture: stored here, so that no more than one
        // result is held at a time.
        const Enlargement enlargement = EnlargeWholePicture(request, stopwatch);
        next.time_text = enlargement.time_text;
        StorePictureFile(enlargement.result, request.output, format, request.store);
        std::promise<void> stored;
        stored.set_value();
        next.stored = stored.get_future();
      }
    } catch (const StandardOutputError&) {
      throw;
    } catch (...) {
      next.error = std::current_exception();
    }
    in_flight.push_back(std::move(next));
  }
  while (!in_flight.empty())
    finish_oldest();
  return all_done;
}
