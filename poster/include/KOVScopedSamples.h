#pragma once

#include "KOVSupport.h"
#include "KOVViewer.h"

// The window support draws with the picture's samples for the grab only: a capture must not
// leave the screen view at the poster's multisampling.
class KOVScopedSamples {
public:
    KOVScopedSamples(KOVViewer& viewer, int samples) : _support(viewer.GetSupport()) {
        if (!_support)
            return;
        _before = _support->GetNbMultisamples();
        _support->SetNbMultisamples(samples);
    }
    ~KOVScopedSamples() {
        if (_support)
            _support->SetNbMultisamples(_before);
    }
    KOVScopedSamples(const KOVScopedSamples&) = delete;
    KOVScopedSamples& operator=(const KOVScopedSamples&) = delete;

private:
    KOVSupport* _support;
    int _before = 1;
};
