#pragma once

#include "KOVPlatformExport.h"

#include <cstdint>

class KOVViewpoint;

// The backend that needs no device (KOVGetNullVisBackend in KOVVisBackend.h). Its supports
// draw no scene: they fill each viewpoint's part of their target with one colour worked out
// from that viewpoint's camera, over the uniform background a capture asks for (else 0, 0, 0,
// 0). A tiled capture through it gives a picture of blocks, one per tile and viewpoint, so the
// tile loop, the grab driver and where each tile lands can be checked without OpenGL. It sets
// no offscreen limit and never fails to draw.
//
// The colour the null backend fills a viewpoint's part with, as 0xRRGGBB: a hash of the camera
// as it is drawn (a 3D camera's picture frame, a 2D camera's window, the zoom), so that two
// cameras that show different things get different colours while the same camera always gets
// the same one. Never 0 (the background).
KOV_PLATFORM_API uint32_t KOVNullCameraColour(const KOVViewpoint& viewpoint);
