#include "KOVGrabbedPicture.h"

#include "KOVMMediaEnvironment.h"
#include "KOVMMediaFullPicture.h"
#include "KOVMMediaMemory.h"
#include "KOVMemoryLimit.h"
#include "KOVString.h"
#include "KOVTileDirectory.h"

#include <algorithm>
#include <cstring>

namespace {

std::string SizeText(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The full picture of a frame in the user's terms. With an area of interest the library draws
// the whole window at the scale that makes the area --size, and cuts the area out: a small
// area makes a picture far larger than anything the user gave.
std::string FullPictureText(const KOVPictureFrame& frame) {
    std::string full = "the " + SizeText(frame.fullWidth, frame.fullHeight) + " picture";
    if (!frame.hasArea)
        return full;
    return full + " of the whole " + SizeText(frame.graphicWidth, frame.graphicHeight) +
           " window that --size " + SizeText(frame.width, frame.height) + " of the " +
           SizeText(frame.area[2] - frame.area[0], frame.area[3] - frame.area[1]) +
           " --viewport area takes (the area is cut out of it)";
}

// What makes the full picture smaller, or needs no picture in memory.
std::string FullPictureRemedy(const KOVCaptureOptions& options, const KOVPictureFrame& frame) {
    if (frame.hasArea)
        return "give a larger --viewport area or a smaller --size";
    if (options.tiles == KOVCaptureOptions::Tiles::Files)
        return "ask for a smaller --size, or leave out -o to keep the tile files alone";
    return "ask for a smaller --size, or use --tiles files";
}

// Why a composed grab gave no image.
std::string NoImageReason(const KOVCaptureOptions& options, const KOVPictureFrame& frame) {
    // The library holds the picture in a buffer and in the result, and each viewpoint's tiles
    // in a four-byte composition, checking free memory before each.
    const int code = KOVFormatCodeOf(options.imageFormat);
    const uint64_t perBuffer = std::max(KOVPictureBytes(frame.fullWidth, frame.fullHeight, code),
                                        KOVPictureBytes(frame.fullWidth, frame.fullHeight, 3));
    if (!KOVMMediaMemoryHolds(perBuffer))
        return KOVMemoryShortText("compose " + FullPictureText(frame), perBuffer,
                                  FullPictureRemedy(options, frame));
    return KOVNoImageText();
}

// Puts tiles together into the requested picture, cut and resampled as a composed grab.
KOVRef<KOVPixelImage> AssembleTiles(const KOVCaptureOptions& options, KOVPictureFrame frame,
                                    const KOVGrabOutcome& outcome,
                                    const std::vector<KOVRef<KOVPixelImage>>* list, std::string& error) {
    if (list && outcome.listWidth > 0 && outcome.listHeight > 0) {
        frame.fullWidth = outcome.listWidth;
        frame.fullHeight = outcome.listHeight;
    }
    const int code = KOVFormatCodeOf(options.imageFormat);
    const uint64_t needed = KOVPictureBytes(frame.fullWidth, frame.fullHeight, code);
    if (!KOVMMediaMemoryHolds(needed)) {
        error = KOVMemoryShortText("assemble " + FullPictureText(frame) + " from its tiles", needed,
                                   FullPictureRemedy(options, frame));
        return {};
    }
    KOVRef<KOVPixelImage> picture(
        list ? KOVAssembleTileList(*list, outcome.columns, outcome.rows, frame.fullWidth, frame.fullHeight,
                                   code, error)
             : KOVAssembleDeliveredTiles(outcome.delivered, frame.fullWidth, frame.fullHeight, code, error));
    if (!picture) {
        // The combined grid has cells of one size: viewpoints of unequal widths or heights
        // leave tiles it never takes. Positions handed to the callback have no such limit.
        if (list && options.ViewpointCount() > 1)
            error += "; the combined tile grid cannot hold viewpoints of unequal sizes, --tiles callback can";
        return picture;
    }
    KOVCutAndResample(picture, frame);
    return picture;
}

// The combined grid read back from this capture's tile files; cells without one stay null.
std::vector<KOVRef<KOVPixelImage>> ReadTileFiles(const KOVTileDirectory& directory, int columns, int rows) {
    const std::vector<std::string> made = directory.ListCombined(columns, rows);
    std::vector<KOVRef<KOVPixelImage>> list;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
            const std::string path = directory.CombinedTile(c, r);
            const bool ours = std::find(made.begin(), made.end(), path) != made.end();
            list.emplace_back(ours ? KOVPixelImage::CreateFromFile(KOVString(path), 1, 0) : nullptr);
        }
    return list;
}

} // namespace

bool KOVReadMaxPixel(const KOVCaptureOptions& options, int& maxPixel, std::string& error) {
    const char* text = KOVMMediaEnvironment::MaxPixelText();
    maxPixel = KOVMMediaFullPicture::MaxPixel(text);
    if (!text || !options.hasViewport || maxPixel >= 1)
        return true;
    error = std::string("CAPTURE_MAX_PIXEL='") + text +
            "' is not a whole number of pixels from 1 to 2147483647, so a capture with --viewport would give "
            "no image";
    return false;
}

bool KOVCheckRoomForTiles(const KOVCaptureOptions& options, const KOVPictureFrame& frame,
                          std::string& error) {
    using T = KOVCaptureOptions::Tiles;
    if (options.tiles != T::Memory && options.tiles != T::Callback)
        return true;
    const uint64_t needed =
        KOVPictureBytes(frame.fullWidth, frame.fullHeight, KOVFormatCodeOf(options.imageFormat));
    if (KOVMMediaMemoryHolds(needed))
        return true;
    error = KOVMemoryShortText("hold the tiles of " + FullPictureText(frame), needed,
                               FullPictureRemedy(options, frame));
    return false;
}

KOVRef<KOVPixelImage> KOVPictureOfGrab(const KOVCaptureOptions& options, const KOVPictureFrame& frame,
                                       KOVGrabOutcome& outcome, const KOVTileDirectory& tileDirectory,
                                       std::string& error) {
    using T = KOVCaptureOptions::Tiles;
    switch (options.tiles) {
    case T::Memory:
        if (!outcome.list.empty())
            return AssembleTiles(options, frame, outcome, &outcome.list, error);
        break;
    case T::Callback:
        if (!outcome.delivered.empty())
            return AssembleTiles(options, frame, outcome, nullptr, error);
        break; // a single pass hands out no tile: its image is the picture
    case T::Files: {
        const std::vector<KOVRef<KOVPixelImage>> list =
            ReadTileFiles(tileDirectory, outcome.columns, outcome.rows);
        return AssembleTiles(options, frame, outcome, &list, error);
    }
    case T::Compose:
        break;
    }
    if (!outcome.image)
        error = NoImageReason(options, frame);
    return std::move(outcome.image);
}

std::string KOVTileFailuresText(const std::vector<KOVMMediaTileFileFailure>& failures) {
    constexpr size_t kNamed = 4;
    std::string text = std::to_string(failures.size()) + " tile file" + (failures.size() > 1 ? "s" : "") +
                       " could not be written, so the tile grid is not whole: ";
    for (size_t i = 0; i < failures.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + failures[i].path + " (" + std::strerror(failures[i].error) + ")";
    if (failures.size() > kNamed)
        text += " and " + std::to_string(failures.size() - kNamed) + " more";
    return text;
}
