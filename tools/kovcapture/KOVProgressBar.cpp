/*
 * Shows a phase of the job by rewriting one terminal line. BeginPhase resets the state and draws
 * 0, Advance turns a fraction into a whole percentage, and EndPhase draws 100 and adds the time.
 * Draw prints only when the line would change, so Advance may be called often.
 */
#include "KOVProgressBar.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {
constexpr int kWidth = 40;
}

KOVProgressBar::KOVProgressBar(FILE* stream) : _stream(stream), _active(stream && isatty(fileno(stream))) {}

KOVProgressBar::~KOVProgressBar() {
    Interrupt();
}

void KOVProgressBar::BeginPhase(const std::string& name, int viewpointCount) {
    if (_inPhase)
        EndPhase();
    _phase = name;
    _inPhase = true;
    // At least 1, because Advance clamps to the range from 1 to this count.
    _viewpointCount = std::max(1, viewpointCount);
    _viewpoint = 1;
    // No percentage equals -1, so the next Draw is sure to print.
    _shown = -1;
    _start = std::chrono::steady_clock::now();
    Draw(0);
}

void KOVProgressBar::EndPhase() {
    if (!_inPhase)
        return;
    Draw(100);
    if (_active) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
        std::fprintf(_stream, "  %.1f s\n", seconds);
        std::fflush(_stream);
    }
    _inPhase = false;
}

// Also run by the destructor; after EndPhase it prints nothing, since _inPhase is already false.
void KOVProgressBar::Interrupt() {
    if (_inPhase && _active && _shown >= 0) {
        std::fputc('\n', _stream);
        std::fflush(_stream);
    }
    _inPhase = false;
}

void KOVProgressBar::Advance(double fraction, int viewpoint) {
    // Written negated so that NaN becomes 0 as well.
    if (!(fraction >= 0.0))
        fraction = 0.0;
    const int shownViewpoint = std::clamp(viewpoint, 1, _viewpointCount);
    if (shownViewpoint != _viewpoint)
        _shown = -1; // the viewpoint number changes on the line
    _viewpoint = shownViewpoint;
    Draw(static_cast<int>(std::floor(std::min(fraction, 1.0) * 100.0)));
}

void KOVProgressBar::Draw(int percent) {
    if (!_active || !_inPhase || percent == _shown)
        return;
    _shown = percent;
    // At 37 percent, 37 * 40 / 100 gives 14 filled cells and 26 dashes.
    const int filled = percent * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    if (_viewpointCount > 1)
        std::fprintf(_stream, "\r%-9s [%s] %3d%%  view %d/%d", _phase.c_str(), bar.c_str(), percent,
                     _viewpoint, _viewpointCount);
    else
        std::fprintf(_stream, "\r%-9s [%s] %3d%%", _phase.c_str(), bar.c_str(), percent);
    std::fflush(_stream);
}
