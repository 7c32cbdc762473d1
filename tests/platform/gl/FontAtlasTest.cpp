// The label font at poster sizes: glyphs rasterised at the size they are shown, and the large
// atlases of past sizes let go.
#include "KOVGLContext.h"
#include "KOVGLDevice.h"
#include "KOVGLFont.h"

#include <gtest/gtest.h>

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontAtlas : public ::testing::Test {
protected:
    void SetUp() override {
        KOVGLContext* context = KOVGLContext::Get();
        if (!context || !context->MakeCurrent())
            KOV_NO_GL_DEVICE("");
    }
};

TEST_F(FontAtlas, PosterSizedGlyphsAreRasterisedAtTheirSize) {
    KOVGLFont font(kFont);
    ASSERT_TRUE(font.IsValid());
    const KOVGLGlyphAtlas* atlas = font.GetAtlas(KOVGLFont::MaxPixelHeight, "Wide WWW \xE2\x82\xAC");
    ASSERT_TRUE(atlas);
    const auto w = atlas->glyphs.find(U'W');
    ASSERT_NE(w, atlas->glyphs.end());
    // A capital is about three quarters of the pixel size high, drawn, not magnified.
    EXPECT_GT(w->second.height, KOVGLFont::MaxPixelHeight * 7 / 10);
    EXPECT_EQ(atlas->glyphs.count(U'\u20AC'), 1u);
    const KOVGLTextLayout layout = font.Layout(*atlas, "WWW");
    EXPECT_EQ(layout.quads.size(), 3u);
    EXPECT_GT(layout.width, 3 * KOVGLFont::MaxPixelHeight * 8 / 10);
}

TEST_F(FontAtlas, OnlyTheLastFewPosterSizesAreKept) {
    KOVGLFont font(kFont);
    ASSERT_TRUE(font.IsValid());
    ASSERT_TRUE(font.GetAtlas(14, "A-A"));
    ASSERT_TRUE(font.GetAtlas(16, "A-A"));
    for (int height = 300; height <= 1000; height += 100)
        ASSERT_TRUE(font.GetAtlas(height, "A-A"));
    // The two screen sizes and the four poster sizes asked for last.
    EXPECT_EQ(font.GetAtlasCount(), 6u);
    const KOVGLGlyphAtlas* again = font.GetAtlas(1000, "A-A");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->glyphs.count(U'A'), 1u);
    EXPECT_EQ(font.GetAtlasCount(), 6u);
}

} // namespace
