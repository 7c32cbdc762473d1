/*
 * Passes a job's progress on to a Python callable and keeps its wish to stop until the job has
 * ended. Phases and fractions come in from the job, Tell makes the calls, and RaiseIfStopped turns
 * a stop into an exception afterwards.
 */
#include "KOVPythonProgress.h"

#include "KOVPythonErrors.h"

namespace py = pybind11;

namespace {

// A grab tells its fraction at every tile; a callable drawing a bar needs far fewer calls.
constexpr double kSmallestStep = 0.001;

} // namespace

void KOVPythonProgress::BeginPhase(const std::string& name, int /*viewpointCount*/) {
    _phase = name;
    _told = -1.0;
    Tell(0.0);
}

void KOVPythonProgress::Advance(double fraction, int /*viewpoint*/) {
    // After 0.25 was told, 0.2505 is dropped and 0.252 goes through.
    if (fraction - _told >= kSmallestStep)
        Tell(fraction);
}

void KOVPythonProgress::EndPhase() {
    if (_told < 1.0)
        Tell(1.0);
}

void KOVPythonProgress::Tell(double fraction) {
    _told = fraction;
    if (_callback.is_none() || _stop)
        return;
    const py::gil_scoped_acquire gil;
    try {
        const py::object answer = _callback(_phase, fraction);
        // A callable without a return gives None, which lets the job go on.
        if (py::isinstance<py::bool_>(answer) && !answer.cast<bool>())
            _stop = true;
    } catch (py::error_already_set& raised) {
        // Kept rather than thrown, so that it does not unwind through the job.
        _raised = std::move(raised);
        _stop = true;
    }
}

void KOVPythonProgress::RaiseIfStopped(bool gave) const {
    // What the callable raised is thrown even when the job gave its result; a False is then let
    // pass.
    if (_raised)
        throw *_raised;
    if (_stop && !gave)
        throw KOVPythonCancelled("the capture was stopped by the progress callback; nothing was written");
}
