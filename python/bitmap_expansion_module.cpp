// The Python module bitmap_expansion: the library on NumPy arrays of red, green, blue and
// optionally alpha bytes (any strides). The engine runs without the GIL; the library's errors
// arrive as bitmap_expansion.Error with the batch tool's texts.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <bitmap_expansion/bitmap_expansion.h>

#include <optional>
#include <string>

namespace py = pybind11;
namespace be = bitmap_expansion;

namespace {

// An H × W × 3 or H × W × 4 array of uint8 as the library reads it; TypeError or ValueError
// for any other.
be::ChannelBytes ChannelsOf(const py::array& array) {
  if (!array.dtype().is(py::dtype::of<std::uint8_t>()))
    throw py::type_error("the array's dtype is " + py::str(array.dtype()).cast<std::string>() +
                         ", not uint8");
  if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4))
    throw py::value_error("the array's shape is " +
                          py::str(py::tuple(array.attr("shape"))).cast<std::string>() +
                          ", not (height, width, 3) or (height, width, 4)");
  constexpr py::ssize_t kMostSide = 1 << 30;
  if (array.shape(0) > kMostSide || array.shape(1) > kMostSide)
    throw py::value_error("the array is larger than a picture can be");
  return {.data = static_cast<const std::uint8_t*>(array.data()),
          .width = static_cast<int>(array.shape(1)),
          .height = static_cast<int>(array.shape(0)),
          .channels = static_cast<int>(array.shape(2)),
          .row_step = array.strides(0),
          .column_step = array.strides(1),
          .channel_step = array.strides(2)};
}

// The picture's red, green and blue as a new H × W × 3 array.
py::array_t<std::uint8_t> ArrayOf(const be::Picture& picture) {
  py::array_t<std::uint8_t> array(
      {py::ssize_t{picture.height}, py::ssize_t{picture.width}, py::ssize_t{3}});
  std::uint8_t* bytes = array.mutable_data();
  {
    const py::gil_scoped_release unlocked;
    be::ChannelsOfPicture(picture.View(), bytes);
  }
  return array;
}

py::array_t<std::uint8_t> Expand(const py::array& array, int factor) {
  const be::ChannelBytes channels = ChannelsOf(array);
  // Sized only for a factor the library takes; any other gets its error below.
  const py::ssize_t scale = factor == 2 || factor == 3 ? factor : 0;
  py::array_t<std::uint8_t> result(
      {scale * array.shape(0), scale * array.shape(1), py::ssize_t{3}});
  std::uint8_t* bytes = result.mutable_data();
  {
    const py::gil_scoped_release unlocked;
    be::ExpandChannels(factor, channels, bytes);
  }
  return result;
}

py::array_t<std::uint8_t> Load(const std::string& path) {
  be::Picture picture;
  {
    const py::gil_scoped_release unlocked;
    picture = be::Load(path);
  }
  return ArrayOf(picture);
}

void Store(const py::array& array, const std::string& path, std::optional<int> quality) {
  const be::ChannelBytes channels = ChannelsOf(array);
  const py::gil_scoped_release unlocked;
  be::Store(be::PictureOfChannels(channels).View(), path, quality);
}

std::string ExpandFile(const std::string& input, const std::string& output, int factor,
                       std::optional<int> quality) {
  const py::gil_scoped_release unlocked;
  return be::ExpandFile(input, output, factor, quality);
}

}  // namespace

PYBIND11_MODULE(bitmap_expansion, module) {
  module.doc() =
      "Exact two-fold and three-fold enlargement of pictures held as NumPy arrays of uint8 "
      "(height x width x 3 red, green, blue; or x 4 with alpha, composited over white), and "
      "the picture files of the batch tool bitmap-expand.";
  module.attr("__version__") = be::Version();
  py::register_exception<be::Error>(module, "Error", PyExc_RuntimeError);
  module.def("expand", &Expand, py::arg("array"), py::arg("factor") = 2,
             "The array enlarged two-fold or three-fold, as a new height x width x 3 array.");
  module.def("load", &Load, py::arg("path"),
             "A .bmp, .jpg, .jpeg, .jpe, .png or .webp file as a height x width x 3 array.");
  module.def("store", &Store, py::arg("array"), py::arg("path"), py::arg("quality") = py::none(),
             "Writes the array in the form the name says, as bitmap-expand stores its result.");
  module.def("expand_file", &ExpandFile, py::arg("input"), py::arg("output"), py::arg("factor") = 2,
             py::arg("quality") = py::none(),
             "bitmap-expand [--factor F] [--quality Q] INPUT OUTPUT: returns its time line, "
             "the enlargement's own time in microseconds.");
}
