/*
 * Presents a captured image to Python as a buffer, a file or PNG bytes. All three read the one
 * KOVPixelImage the picture holds: Buffer points straight into its pixels, while Save hands it to
 * the library's writer with the resolution kept from the capture. Png goes through Save as well:
 * it writes into a scratch directory, reads the file back and lets the directory go.
 */
#include "KOVPythonPicture.h"

#include "KOVCaptureOutput.h"
#include "KOVPythonErrors.h"
#include "KOVPythonOptions.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace py = pybind11;

namespace {

// A directory of its own under the system's temporary one, removed with what it holds.
class ScratchDirectory {
public:
    ScratchDirectory() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR gives /tmp. mkdtemp writes the directory's real name over the
        // X's, so the pattern must be a writable string; `_path` is set only on success.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kovvistiling-XXXXXX";
        if (::mkdtemp(pattern.data()))
            _path = pattern;
    }
    // The file goes first because rmdir removes only an empty directory; if no file was written,
    // unlink fails and that is ignored.
    ~ScratchDirectory() {
        if (_path.empty())
            return;
        ::unlink(File().c_str());
        ::rmdir(_path.c_str());
    }
    // A copy would remove the same directory a second time, perhaps while the other still used it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool Made() const { return !_path.empty(); }
    std::string File() const { return _path + "/picture.png"; }

private:
    std::string _path;
};

} // namespace

KOVPythonPicture::KOVPythonPicture(KOVRef<KOVPixelImage> image, float xDpi, float yDpi)
    : _image(std::move(image)), _xDpi(xDpi), _yDpi(yDpi) {}

std::string KOVPythonPicture::Format() const {
    switch (_image->GetFormat()) {
    case KOVPixelFormatGrey:
        return "grey";
    case KOVPixelFormatRGB:
        return "rgb";
    default:
        return "rgba";
    }
}

py::buffer_info KOVPythonPicture::Buffer() {
    // Lines are stored bottom first: the array starts at the top line and steps back.
    const py::ssize_t channels = Channels();
    const py::ssize_t line = static_cast<py::ssize_t>(Width()) * channels;
    // For 4 x 3 RGB pixels a line is 12 bytes: the top line starts at byte 24 and the steps are
    // -12, 3 and 1, so row 2 of the array is at byte 0.
    unsigned char* top = _image->GetPixelsToModify() + (Height() - 1) * line;
    // Grey has no channel axis, so its array has two dimensions.
    if (channels == 1)
        return py::buffer_info(top, 1, py::format_descriptor<unsigned char>::format(), 2, {Height(), Width()},
                               {-line, py::ssize_t{1}});
    return py::buffer_info(top, 1, py::format_descriptor<unsigned char>::format(), 3,
                           {py::ssize_t{Height()}, py::ssize_t{Width()}, channels},
                           {-line, channels, py::ssize_t{1}});
}

void KOVPythonPicture::Save(const std::string& path, int compression, int quality) const {
    KOVOutputSettings settings;
    settings.xDpi = _xDpi;
    settings.yDpi = _yDpi;
    settings.compression = compression;
    settings.quality = quality;
    std::string error;
    bool written = false;
    {
        // Only C++ values are used in this block, so other Python threads can run meanwhile; its
        // end takes the GIL back before an error is raised.
        const py::gil_scoped_release release;
        written = KOVWriteImageFile(*_image, path, settings, error);
    }
    if (!written)
        throw KOVPythonError(error);
}

py::bytes KOVPythonPicture::Png() const {
    // Declared first and so destroyed last, after the stream below has closed the file.
    const ScratchDirectory scratch;
    if (!scratch.Made())
        throw KOVPythonError("no temporary directory for the PNG could be made");
    // The same values as save()'s defaults; the quality has no bearing on a PNG.
    Save(scratch.File(), 6, 90);
    std::ifstream file(scratch.File(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return py::bytes(bytes);
}

std::string KOVPythonPicture::Repr() const {
    return "<kovvistiling.Picture " + std::to_string(Width()) + "x" + std::to_string(Height()) + " " +
           Format() + ">";
}

void KOVDeclarePythonPicture(py::module_& module) {
    py::class_<KOVPythonPicture>(module, "Picture", py::buffer_protocol(), R"(A captured picture in memory.

numpy.asarray(picture) views its pixels without a copy (top line first, shape
(height, width, channels), or (height, width) for grey) and keeps the picture alive.)")
        .def_buffer(&KOVPythonPicture::Buffer)
        .def_property_readonly("width", &KOVPythonPicture::Width, "Width in pixels.")
        .def_property_readonly("height", &KOVPythonPicture::Height, "Height in pixels.")
        .def_property_readonly("channels", &KOVPythonPicture::Channels, "Bytes per pixel: 1, 3 or 4.")
        .def_property_readonly("format", &KOVPythonPicture::Format, "'grey', 'rgb' or 'rgba'.")
        .def(
            "save",
            [](const KOVPythonPicture& picture, const py::object& path, int compression, int quality) {
                picture.Save(KOVPythonPathText(path), compression, quality);
            },
            py::arg("path"), py::kw_only(), py::arg("compression") = 6, py::arg("quality") = 90,
            "Writes the picture as PNG, TIFF, BMP, JPEG or WebP, chosen by the path's extension,\n"
            "with the capture's resolution; compression is the zlib level of PNG and TIFF,\n"
            "quality that of JPEG and WebP.")
        .def("_repr_png_", &KOVPythonPicture::Png, "The picture as PNG bytes (notebooks show it).")
        .def("__repr__", &KOVPythonPicture::Repr);
}
