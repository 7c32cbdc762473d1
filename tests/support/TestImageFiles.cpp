#include "TestImageFiles.h"

#include "KOVPngFile.h"
#include "KOVString.h"

#include <gtest/gtest.h>

KOVRef<KOVPixelImage> ReadTestPng(const std::string& path) {
    std::string error;
    KOVRef<KOVPixelImage> image(KOVReadPngFile(path, nullptr, error));
    EXPECT_TRUE(image) << path << ": " << error;
    return image;
}

KOVRef<KOVPixelImage> ReadTestBmp(const std::string& path) {
    KOVRef<KOVPixelImage> image(KOVPixelImage::CreateFromFile(KOVString(path), 1, 0));
    EXPECT_TRUE(image) << path;
    return image;
}
