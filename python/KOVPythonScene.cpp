/*
 * Reads a model once and draws from it as often as asked. Reading, capture and write follow one
 * path: the options are merged and checked with the GIL held, then the GIL is let go, the
 * process-wide lock is taken and the library works, calling progress back under the GIL. Once the
 * GIL is held again, a stop or a failure becomes a Python exception, and only then is a result
 * returned. Captures share the defaults in `_options`, and a capture's own options do not change
 * them.
 */
#include "KOVPythonScene.h"

#include "KOVCaptureOutput.h"
#include "KOVPosterJob.h"
#include "KOVPythonErrors.h"
#include "KOVPythonOptions.h"
#include "KOVPythonPicture.h"
#include "KOVPythonProgress.h"

#include <mutex>
#include <thread>

namespace py = pybind11;

namespace {

// Options the reading takes; a capture cannot change them.
constexpr const char* kReadingOptions[] = {"model", "demo_mesh", "edges"};

// An array is checked as a PNG would be: it keeps grey, RGB, RGBA and alpha.
constexpr const char* kArrayOutput = "picture.png";

// The library is called one call at a time, on one thread after the other (the GL context is
// made current on the thread that draws), and the GIL is not held while it works: every scene
// of the process takes this lock, after letting go of the GIL, around its calls.
std::mutex& LibraryLock() {
    static std::mutex lock;
    return lock;
}

// The GL context the captures draw with stays current on the thread that drew first: a capture
// on another thread would give no picture, so it is refused with the reason. Called under the lock.
void CheckDrawingThread() {
    // A default-made id stands for "no thread yet". Being a plain static, it has no guard but the
    // library lock. The first caller is recorded before it draws, so the thread stays bound even
    // if that capture fails.
    static std::thread::id drawing;
    const std::thread::id here = std::this_thread::get_id();
    if (drawing == std::thread::id())
        drawing = here;
    else if (drawing != here)
        throw KOVPythonError("captures are drawn on one thread, the one that made the process's first "
                             "capture; make every capture on that thread");
}

void RefuseReadingOptions(const py::dict& options) {
    // The key alone counts, so edges=None is refused as well.
    for (const char* name : kReadingOptions)
        if (options.contains(name))
            throw py::value_error(std::string(name) +
                                  ": the model is read when the scene is opened; open another scene");
}

} // namespace

// The options are copied, so later changes to the caller's dict do not reach the scene.
KOVPythonScene::KOVPythonScene(const py::object& model, const py::dict& options, const py::object& progress)
    : _model(model.is_none() ? std::string() : KOVPythonPathText(model)), _options(options.attr("copy")()) {
    if (_options.contains("model"))
        throw py::value_error("model: give the model as the first argument");
    // This takes in all the defaults, so a bad size is reported before time is spent on reading
    // the model.
    const KOVCaptureOptions reading = Resolve(py::dict(), kArrayOutput);
    KOVPythonProgress told(progress);
    std::string error;
    bool loaded = false;
    {
        // The GIL goes before the lock is taken. With the order reversed, a thread waiting for the
        // lock would hold the GIL that the lock's holder needs for its progress call, and neither
        // could go on. At the block's end the lock is dropped first, for the same reason.
        const py::gil_scoped_release release;
        const std::lock_guard<std::mutex> library(LibraryLock());
        loaded = _scene->Load(reading, error, &told);
    }
    // Asked before `loaded`, so a stopped reading raises Cancelled and not the reader's message.
    // `gave` is left false: a model read to the end is dropped too if the callable had said stop.
    told.RaiseIfStopped();
    if (!loaded)
        throw KOVPythonError(error);
    if (!_scene->Note().empty())
        PyErr_WarnEx(PyExc_UserWarning, _scene->Note().c_str(), 1);
}

KOVPythonScene::~KOVPythonScene() {
    // Another thread's job may hold the lock and wait for the GIL in its progress callback.
    const py::gil_scoped_release release;
    const std::lock_guard<std::mutex> library(LibraryLock());
    // Left to the member's own destruction, the viewer would go after the lock had been dropped.
    _scene.reset();
}

// A key has one value in the merged dict, so a call's option replaces the scene's instead of
// standing beside it. With size=(3000, 2400) as the default, size=None in the call leaves the key
// with None, and no --size is written.
KOVCaptureOptions KOVPythonScene::Resolve(const py::dict& options, const std::string& output) const {
    py::dict merged = _options.attr("copy")();
    for (const auto& [key, value] : options)
        merged[key] = value;
    std::vector<std::string> words;
    if (!_model.empty())
        words = {"--model", _model};
    const std::vector<std::string> given = KOVPythonOptionWords(merged);
    words.insert(words.end(), given.begin(), given.end());
    return KOVPythonParseOptions(words, output);
}

void KOVPythonScene::Set(const py::dict& options) {
    RefuseReadingOptions(options);
    py::dict merged = _options.attr("copy")();
    for (const auto& [key, value] : options) {
        // None takes the key out of the stored defaults, whereas in Resolve it hides a default for
        // one call. pop's second argument keeps a key that is not there from raising.
        if (value.is_none())
            merged.attr("pop")(key, py::none());
        else
            merged[key] = value;
    }
    // Resolve reads `_options`, so the new defaults have to be in place while they are checked.
    // The old dict was not altered, as the changes went into a copy, and putting it back undoes
    // the whole call.
    const py::dict previous = _options;
    _options = merged;
    try {
        Resolve(py::dict(), kArrayOutput);
    } catch (...) {
        _options = previous;
        throw;
    }
}

KOVPythonPicture KOVPythonScene::Capture(const py::dict& options, const py::object& progress) {
    RefuseReadingOptions(options);
    // Done while the GIL is held, since it handles Python objects, and before the lock, so bad
    // options need not wait for another scene's capture.
    const KOVCaptureOptions request = Resolve(options, kArrayOutput);
    KOVPythonProgress told(progress);
    KOVRef<KOVPixelImage> image;
    KOVPosterResult result;
    {
        const py::gil_scoped_release release;
        const std::lock_guard<std::mutex> library(LibraryLock());
        CheckDrawingThread();
        result = KOVGrabScenePicture(*_scene, request, told, image);
    }
    // A picture that was finished is returned even if the callable answered False; an exception it
    // raised still wins.
    told.RaiseIfStopped(result.written);
    if (!result.written)
        throw KOVPythonError(result.error);
    return KOVPythonPicture(std::move(image), request.xDpi, request.yDpi);
}

py::object KOVPythonScene::Write(const std::string& path, const py::dict& options,
                                 const py::object& progress) {
    RefuseReadingOptions(options);
    const KOVCaptureOptions request = Resolve(options, path);
    KOVPythonProgress told(progress);
    KOVPosterResult result;
    std::string error;
    {
        const py::gil_scoped_release release;
        const std::lock_guard<std::mutex> library(LibraryLock());
        CheckDrawingThread();
        // An unwritable path is found before anything is drawn. Its message goes into the result,
        // so both kinds of failure leave by the same throw.
        if (KOVCheckOutputWritable(request.output, error))
            result = KOVWriteScenePoster(*_scene, request, told);
        else
            result.error = error;
        // The job leaves the process's own figure to its host, as kovcapture fills it in.
        result.report.peakRssMib = KOVPeakResidentMib();
    }
    told.RaiseIfStopped(result.written);
    if (!result.written)
        throw KOVPythonError(result.error);
    return py::module_::import("json").attr("loads")(KOVFormatReport(result.report));
}

std::string KOVPythonScene::Repr() const {
    return "<kovvistiling.Scene " + (_model.empty() ? std::string("demo part") : "'" + _model + "'") + ">";
}

void KOVDeclarePythonScene(py::module_& module) {
    py::class_<KOVPythonScene>(module, "Scene", R"(A model read once, captured as often as asked.

Every keyword option is kovcapture's option of that name ('-' written '_'): view, camera, orbit,
layout, up, zoom, window, fit, size, viewport, format, background, no_uniform_background,
samples, screen_sizes, text_blanking, multithread, dpi, compression, quality, ... A tuple
stands for the option's list (size=(3000, 2400), background=(1, 1, 1), dpi=(300, 150)),
camera also takes a dict of --camera's keys, True gives a flag, None leaves an option out.
Bad values raise ValueError with kovcapture's message.)")
        .def(py::init([](const py::object& model, const py::object& progress, const py::kwargs& options) {
                 return std::make_unique<KOVPythonScene>(model, options, progress);
             }),
             py::arg("model") = py::none(), py::kw_only(), py::arg("progress") = py::none(),
             R"(Reads the model (any format kovcapture reads; None: the built-in demo part).

Options that shape the reading (edges, demo_mesh) apply here; all options given are the
defaults of every capture. progress(phase, fraction) follows the reading.
Raises kovvistiling.Error when the model cannot be read.)")
        .def_property_readonly("options", &KOVPythonScene::Options, "The captures' defaults (a copy).")
        .def(
            "set", [](KOVPythonScene& scene, const py::kwargs& options) { scene.Set(options); },
            "Sets the captures' defaults (None removes one), checked at once.")
        .def(
            "set_view",
            [](KOVPythonScene& scene, const std::string& view) {
                // The camera is cleared because one set earlier would otherwise stay in the
                // defaults beside the new view.
                scene.Set(py::dict(py::arg("view") = view, py::arg("camera") = py::none()));
            },
            py::arg("view"), "The preset view of the captures (iso, front, back, left, right, top, bottom).")
        .def(
            "set_camera",
            [](KOVPythonScene& scene, const py::object& camera) {
                // None reaches Set as a value and removes the stored camera.
                scene.Set(py::dict(py::arg("camera") = camera));
            },
            py::arg("camera"),
            "The camera of the view captured, in --camera's words or as a dict of its keys\n"
            "(eye, target or sight and focus, up, projection, field, zoom); None: the preset view's.")
        .def(
            "set_layout",
            [](KOVPythonScene& scene, const std::string& layout) {
                scene.Set(py::dict(py::arg("layout") = layout));
            },
            py::arg("layout"), "The layout of the captures' viewpoints: single, 2h, 2v, 2x2 or mixed.")
        .def(
            "capture",
            [](KOVPythonScene& scene, const py::object& progress, const py::kwargs& options) {
                return scene.Capture(options, progress);
            },
            py::kw_only(), py::arg("progress") = py::none(),
            R"(Captures the picture into memory and returns a Picture.

progress(phase, fraction) is called as the capture goes (without the GIL held in between);
returning False stops it and raises kovvistiling.Cancelled, as does an exception it raises.
Raises kovvistiling.Error when the capture gives no picture. Captures run one at a time, on
the thread that made the process's first capture (another thread's is refused).)")
        .def(
            "write",
            [](KOVPythonScene& scene, const py::object& path, const py::object& progress,
               const py::kwargs& options) { return scene.Write(KOVPythonPathText(path), options, progress); },
            py::arg("path"), py::kw_only(), py::arg("progress") = py::none(),
            R"(Captures the picture into a file (PNG, TIFF/BigTIFF, BMP, JPEG, WebP by its extension).

A PNG or TIFF of one view is streamed as the tiles come, never held whole. Returns the report
kovcapture --json prints (size, tile grid, seconds of each phase). A stopped or failed capture
leaves no file (a file of that name stays as it was): see capture() for progress.)")
        .def("__repr__", &KOVPythonScene::Repr);
}
