#pragma once

#include "KOVJobProgress.h"

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

// A job's progress told to a Python callable, progress(phase, fraction), on the thread that runs
// the job, which holds no GIL while it works: the GIL is taken for each call. The callable stops
// the job by returning False or by raising; the job then ends at its next tile, and Raise() gives
// the caller kovvistiling.Cancelled, or what the callable raised.
class KOVPythonProgress : public KOVJobProgress {
public:
    explicit KOVPythonProgress(pybind11::object callback) : _callback(std::move(callback)) {}

    void BeginPhase(const std::string& name, int viewpointCount) override;
    void Advance(double fraction, int viewpoint) override;
    void EndPhase() override;
    bool StopRequested() override { return _stop; }

    // With the GIL held, after the job: raises what the callable raised, else Cancelled when it
    // stopped a job that then gave nothing (`gave`: it had already given its picture or file).
    void RaiseIfStopped(bool gave = false) const;

private:
    void Tell(double fraction);

    pybind11::object _callback;
    std::string _phase;
    double _told = -1.0;
    bool _stop = false;
    std::optional<pybind11::error_already_set> _raised;
};
