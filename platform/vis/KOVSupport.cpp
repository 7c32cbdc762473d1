#include "KOVSupport.h"

#include "KOVPixelImage.h"
#include "KOVViewpoint.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <algorithm>

KOVSupport::KOVSupport(float width, float height) : _width(width), _height(height) {}

KOVSupport::~KOVSupport() {
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
    if (_overload)
        _overload->Release();
}

void KOVSupport::SetBackgroundOverload(KOVVisInfiniteEnvPrintOverload* overload) {
    if (overload == _overload)
        return;
    if (overload)
        overload->AddRef();
    if (_overload)
        _overload->Release();
    _overload = overload;
}

void KOVSupport::ClearBackgroundOverload(int /*flags*/) {
    SetBackgroundOverload(nullptr);
}

void KOVSupport::AddViewpoint(KOVViewpoint* viewpoint, int mode) {
    if (!viewpoint || HasViewpoint(viewpoint))
        return;
    viewpoint->AddRef();
    auto slot = std::find_if(_removedSlots.begin(), _removedSlots.end(),
                             [viewpoint](const auto& removed) { return removed.first == viewpoint; });
    size_t position = _viewpoints.size();
    if (slot != _removedSlots.end()) {
        if (mode == 1)
            position = std::min(slot->second, _viewpoints.size());
        _removedSlots.erase(slot);
    }
    _viewpoints.insert(_viewpoints.begin() + static_cast<std::ptrdiff_t>(position), viewpoint);
}

void KOVSupport::RemoveViewpoint(KOVViewpoint* viewpoint) {
    auto it = std::find(_viewpoints.begin(), _viewpoints.end(), viewpoint);
    if (it == _viewpoints.end())
        return;
    const size_t slot = static_cast<size_t>(it - _viewpoints.begin());
    _viewpoints.erase(it);
    _removedSlots.erase(std::remove_if(_removedSlots.begin(), _removedSlots.end(),
                                       [viewpoint](const auto& removed) { return removed.first == viewpoint; }),
                        _removedSlots.end());
    _removedSlots.emplace_back(viewpoint, slot);
    viewpoint->Release();
}

KOVViewpoint* KOVSupport::GetViewpoint(int index) const {
    if (index < 0 || index >= GetViewpointCount())
        return nullptr;
    return _viewpoints[static_cast<size_t>(index)];
}

bool KOVSupport::HasViewpoint(const KOVViewpoint* viewpoint) const {
    return std::find(_viewpoints.begin(), _viewpoints.end(), viewpoint) != _viewpoints.end();
}

void KOVSupport::CopyDrawingStateFrom(const KOVSupport& source) {
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->Release();
    _viewpoints = source._viewpoints;
    for (KOVViewpoint* viewpoint : _viewpoints)
        viewpoint->AddRef();
    SetBackgroundOverload(source._overload);
    _blankingMode = source._blankingMode;
    _mirroring = source._mirroring;
    _projection[0] = source._projection[0];
    _projection[1] = source._projection[1];
}

KOVSupport* createSupport(KOVSupport* source, KOVPixelImage* target, void* /*reserved*/, int optimised) {
    if (!source || !target || target->GetFormat() == KOVPixelFormatFailed)
        return nullptr;
    if (target->GetWidth() < 1 || target->GetHeight() < 1 || !target->GetPixelsToModify())
        return nullptr;
    return source->CreateOffscreenSupport(target, optimised);
}
