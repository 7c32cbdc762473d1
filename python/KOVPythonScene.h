#pragma once

#include "KOVSceneViewer.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

class KOVPythonPicture;

// A model read once and captured as often as asked, each capture with the scene's options and
// the call's on top, as a kovcapture --batch line goes on top of its command line.
class KOVPythonScene {
public:
    // Reads `model` (None: the built-in demo part) with the options that shape the reading
    // (edges, demo_mesh) and keeps every option as the captures' defaults.
    KOVPythonScene(const pybind11::object& model, const pybind11::dict& options,
                   const pybind11::object& progress);
    // The viewer and the model are let go of as a job would be: one call into the library at a
    // time.
    ~KOVPythonScene();
    KOVPythonScene(const KOVPythonScene&) = delete;
    KOVPythonScene& operator=(const KOVPythonScene&) = delete;

    // The captures' defaults, with the call's options set on top of them (None removes one).
    void Set(const pybind11::dict& options);
    pybind11::dict Options() const { return _options.attr("copy")(); }

    KOVPythonPicture Capture(const pybind11::dict& options, const pybind11::object& progress);
    // The file's report, as kovcapture --json gives it.
    pybind11::object Write(const std::string& path, const pybind11::dict& options,
                           const pybind11::object& progress);
    std::string Repr() const;

private:
    // The scene's options, then the call's, checked as one command line.
    KOVCaptureOptions Resolve(const pybind11::dict& options, const std::string& output) const;

    std::string _model;
    pybind11::dict _options;
    std::unique_ptr<KOVSceneViewer> _scene = std::make_unique<KOVSceneViewer>();
};

void KOVDeclarePythonScene(pybind11::module_& module);
