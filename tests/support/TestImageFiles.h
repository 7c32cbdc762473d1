#pragma once

#include "KOVPixelImage.h"
#include "KOVRef.h"

#include <string>

// A picture a tool wrote, read back for a test; a failure to read it is a test failure that
// names the file (and the reader's reason), and gives null.
KOVRef<KOVPixelImage> ReadTestPng(const std::string& path);
KOVRef<KOVPixelImage> ReadTestBmp(const std::string& path);
KOVRef<KOVPixelImage> ReadTestTiff(const std::string& path); // 8-bit grey, RGB or RGBA
// By the file's extension: .bmp, .tif, else PNG.
KOVRef<KOVPixelImage> ReadTestImage(const std::string& path);
