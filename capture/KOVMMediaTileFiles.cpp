/*
 * Builds a tile's file name from its place in the grid and writes the file, reporting failure as
 * an errno value.
 */
#include "KOVMMediaTileFiles.h"

#include "KOVMMediaEnvironment.h"
#include "KOVPixelImage.h"

#include <cerrno>
#include <string>

namespace KOVMMediaTileFiles {

KOVString Path(const KOVString& dir, int viewpointIndex, int column, int row) {
    // No separator is added after dir; viewpoint 0, column 2, row 1 give "image_0_2_1.bmp".
    return KOVString(dir.str() + "image_" + std::to_string(viewpointIndex) + "_" + std::to_string(column) +
                     "_" + std::to_string(row) + ".bmp");
}

int Write(KOVPixelImage* image, int viewpointIndex, int column, int row) {
    return Write(image, Path(KOVMMediaEnvironment::TileDirectory(), viewpointIndex, column, row));
}

int Write(KOVPixelImage* image, const KOVString& path) {
    // Changes the caller's image itself, not a copy.
    image->ChangeFormat(KOVPixelFormatRGB);
    errno = 0;
    if (WriteBMPPixelImage(image, path, 0))
        return 0;
    // EIO stands in when errno stayed 0, so a failure never reads as success.
    return errno != 0 ? errno : EIO;
}

} // namespace KOVMMediaTileFiles
