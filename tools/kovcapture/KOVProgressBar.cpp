#include "KOVProgressBar.h"

#include <algorithm>
#include <unistd.h>

KOVProgressBar* KOVProgressBar::s_current = nullptr;

KOVProgressBar::KOVProgressBar(FILE* stream, int viewpointCount)
    : _stream(stream), _active(stream && isatty(fileno(stream))),
      _viewpointCount(std::max(1, viewpointCount)) {}

KOVProgressBar::~KOVProgressBar() {
    if (_drawn) {
        std::fputc('\n', _stream);
        std::fflush(_stream);
    }
}

void KOVProgressBar::Update(int value) {
    if (!_active)
        return;
    value = std::clamp(value, 0, 100);
    // Each viewpoint's grab counts up again from the start.
    if (value < _last && _viewpoint < _viewpointCount)
        ++_viewpoint;
    _last = value;
    constexpr int kWidth = 40;
    const int filled = value * kWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kWidth - filled), '-');
    if (_viewpointCount > 1)
        std::fprintf(_stream, "\rcapturing [%s] %3d%%  view %d/%d", bar.c_str(), value, _viewpoint,
                     _viewpointCount);
    else
        std::fprintf(_stream, "\rcapturing [%s] %3d%%", bar.c_str(), value);
    std::fflush(_stream);
    _drawn = true;
}

void KOVProgressBar::Callback(int value) {
    if (s_current)
        s_current->Update(value);
}
