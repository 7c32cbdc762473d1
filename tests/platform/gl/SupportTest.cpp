// What a drawing support adds to its viewpoints' pictures: background, mirroring, formats,
// jitter, blanking, and the rules of offscreen supports.
#include "KOVGLContext.h"
#include "KOVGLDevice.h"
#include "KOVGLHeaders.h"
#include "KOVGLStatistics.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"
#include "KOVImageCompare.h"
#include "KOVVisInfiniteEnvPrintOverload.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 160, H = 120;

class Support : public ::testing::Test {
protected:
    void SetUp() override {
        _viewer = KOVRef<KOVViewer>(KOVViewer::Create(W, H));
        if (!_viewer)
            KOV_NO_GL_DEVICE("");
        _model = KOVRef<KOVScene>(KOVGLTestScene::MakeModel());
        _camera = KOVRef<KOVViewpoint>(KOVGLTestScene::MakeCamera(*_model, 1));
        _viewer->AddViewpoint(_camera.get(), 0, 0, 0, 0);
    }
    KOVSupport& Window() { return *_viewer->GetSupport(); }
    void SetUniformBackground(int r, int g, int b) {
        KOVRef<KOVVisInfiniteEnvPrintOverload> overload(KOVVisInfiniteEnvPrintOverload::Create());
        overload->SetUniformBackgroundMode(r, g, b, 255);
        Window().SetBackgroundOverload(overload.get());
    }

    KOVRef<KOVViewer> _viewer;
    KOVRef<KOVScene> _model;
    KOVRef<KOVViewpoint> _camera;
};

TEST_F(Support, DefaultBackgroundIsAVerticalGradientLighterAtTheTop) {
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(picture);
    const unsigned char* bottom = KOVGLPixel(*picture, 0, 0);
    const unsigned char* top = KOVGLPixel(*picture, 0, H - 1);
    EXPECT_GT(top[0] + top[1] + top[2], bottom[0] + bottom[1] + bottom[2] + 60);
    // Vertical: one line has one colour at both ends.
    EXPECT_EQ(0, std::memcmp(KOVGLPixel(*picture, 0, 0), KOVGLPixel(*picture, W - 1, 0), 3));
}

TEST_F(Support, BackgroundOverloadGivesAUniformColourUntilCleared) {
    SetUniformBackground(10, 200, 30);
    KOVRef<KOVPixelImage> uniform = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(uniform);
    const int corners[4][2] = {{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}};
    for (const auto& corner : corners) {
        const unsigned char* p = KOVGLPixel(*uniform, corner[0], corner[1]);
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 200);
        EXPECT_EQ(p[2], 30);
        EXPECT_EQ(p[3], 255);
    }
    Window().ClearBackgroundOverload(0);
    EXPECT_EQ(Window().GetBackgroundOverload(), nullptr);
    KOVRef<KOVPixelImage> gradient = KOVGLDrawPicture(Window(), W, H);
    EXPECT_EQ(KOVGLCountColor(*gradient, 10, 200, 30), 0);
}

TEST_F(Support, MirroringFlipsThePictureLeftToRight) {
    KOVRef<KOVPixelImage> plain = KOVGLDrawPicture(Window(), W, H);
    Window().ActivateMirroring(1);
    EXPECT_EQ(Window().IsMirroringActive(), 1);
    KOVRef<KOVPixelImage> mirrored = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(plain && mirrored);
    KOVRef<KOVPixelImage> flipped(new KOVPixelImage(W, H, KOVPixelFormatRGBA));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            std::memcpy(flipped->GetPixelsToModify() + (y * W + x) * 4, KOVGLPixel(*plain, W - 1 - x, y), 4);
    EXPECT_TRUE(KOVImagesMatch(*mirrored, *flipped, 0.0, 0, "support-mirrored"));
}

struct FormatCase {
    int format;
    int channels;
};
class SupportFormat : public Support, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SupportFormat, DrawsTheSamePictureInEveryFormat) {
    KOVRef<KOVPixelImage> rgba = KOVGLDrawPicture(Window(), W, H);
    KOVRef<KOVPixelImage> other = KOVGLDrawPicture(Window(), W, H, GetParam().format);
    ASSERT_TRUE(rgba && other);
    ASSERT_EQ(other->GetFormat(), GetParam().format);
    ASSERT_EQ(rgba->ChangeFormat(GetParam().format), 1);
    EXPECT_TRUE(KOVImagesMatch(*other, *rgba, 0.0, 0, "support-format-" + std::to_string(GetParam().format)));
}

INSTANTIATE_TEST_SUITE_P(Formats, SupportFormat,
                         ::testing::Values(FormatCase{KOVPixelFormatGrey, 1},
                                           FormatCase{KOVPixelFormatRGB, 3}));

TEST_F(Support, JitterAveragesSamplesOnEdgesOnlyAndIsDeterministic) {
    SetUniformBackground(255, 255, 255);
    KOVRef<KOVPixelImage> sharp = KOVGLDrawPicture(Window(), W, H);
    Window().SetNbJitteringSamples(8);
    KOVRef<KOVPixelImage> smooth = KOVGLDrawPicture(Window(), W, H);
    KOVRef<KOVPixelImage> again = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(sharp && smooth && again);
    EXPECT_TRUE(KOVImagesMatch(*again, *smooth, 0.0, 0, "support-jitter-repeat"));
    const KOVImageDifference d = KOVCompareImages(*smooth, *sharp, 8);
    // Edges soften: some pixels change, but far fewer than a tenth (the faces and background
    // stay as they are).
    EXPECT_GT(d.differingPixels, 50);
    EXPECT_LT(d.Fraction(), 0.1);
    // Blended edges give colours between the sharp picture's: grey levels the white background
    // and the dark thin line never make alone.
    EXPECT_GT(KOVGLCountColor(*smooth, 128, 128, 128, 100) - KOVGLCountColor(*sharp, 128, 128, 128, 100), 0);
}

TEST_F(Support, BlankingDrawsABoxBehindLabelsOnlyWhenOn) {
    KOVRef<KOVScene> labels(new KOVScene());
    KOVSceneLabel label;
    label.text = "Blank";
    label.color = {0.f, 0.f, 0.f, 1.f};
    label.blankingColor = {1.f, 1.f, 0.f, 1.f};
    labels->labels.push_back(label);
    _camera->SetScene(labels.get());
    SetUniformBackground(0, 0, 255);
    KOVRef<KOVPixelImage> plain = KOVGLDrawPicture(Window(), W, H);
    Window().SetBlankingPolygonMode(1);
    KOVRef<KOVPixelImage> blanked = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(plain && blanked);
    EXPECT_EQ(KOVGLCountColor(*plain, 255, 255, 0), 0);
    EXPECT_GT(KOVGLCountColor(*plain, 0, 0, 0, 60), 20); // the glyphs themselves
    EXPECT_GT(KOVGLCountColor(*blanked, 255, 255, 0), 200);
    EXPECT_GT(KOVGLCountColor(*blanked, 0, 0, 0, 60), 20);
}

TEST_F(Support, LabelsOfUnusableHeightsAreLimitedOrLeftOut) {
    KOVRef<KOVScene> labels(new KOVScene());
    // Anchored at the picture's left edge, 1800 pixels below it: text of the largest size (2048
    // pixels) shows the tops of its first capitals in the picture, text of a smaller one nothing.
    KOVMathPointf p1, p2;
    static_cast<KOV3DViewpoint&>(*_camera).ComputeModelFromPixel(2.f, H + 1800.f, p1, p2, W, H, 0.f, 0.f);
    const float heights[] = {100000.f, 0.f, -3.f, std::nanf(""), 1e30f, 0.2f};
    for (float height : heights) {
        KOVSceneLabel label;
        label.anchor = p1 + 0.5f * (p2 - p1);
        label.text = "Wide WWW \xE2\x82\xAC";
        label.pixelHeight = height;
        label.color = {0.f, 0.f, 0.f, 1.f};
        labels->labels.push_back(label);
    }
    _camera->SetScene(labels.get());
    SetUniformBackground(255, 255, 255);
    KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(picture);
    // The huge ones are drawn at the largest size: dark glyph pixels cover much of the picture.
    EXPECT_GT(KOVGLCountColor(*picture, 0, 0, 0, 80), 1000);
}

TEST_F(Support, GenericAndOptimisedPathsGiveTheSamePixels) {
    // A view into the torus's hole, so that the optimised path really culls.
    _camera->SetZoom(12.f);
    const uint64_t culledBefore = KOVGLStatistics::GetCulledChunkCount();
    KOVRef<KOVPixelImage> optimised = KOVGLDrawPicture(Window(), W, H, KOVPixelFormatRGBA, 1);
    const uint64_t culled = KOVGLStatistics::GetCulledChunkCount() - culledBefore;
    KOVRef<KOVPixelImage> generic = KOVGLDrawPicture(Window(), W, H, KOVPixelFormatRGBA, 0);
    ASSERT_TRUE(optimised && generic);
    EXPECT_GT(culled, 0u);
    EXPECT_TRUE(KOVImagesMatch(*generic, *optimised, 0.0, 0, "support-generic"));
}

TEST_F(Support, SceneIsUploadedOnceForEverySupportThatDrawsIt) {
    {
        KOVRef<KOVPixelImage> first = KOVGLDrawPicture(Window(), W, H);
        ASSERT_TRUE(first);
    }
    const uint64_t uploads = KOVGLStatistics::GetUploadCount();
    for (int size : {40, 80, 160}) {
        KOVRef<KOVPixelImage> picture = KOVGLDrawPicture(Window(), size, size);
        ASSERT_TRUE(picture);
    }
    Window().Draw();
    EXPECT_EQ(KOVGLStatistics::GetUploadCount(), uploads);
}

TEST_F(Support, OffscreenSupportCopiesTheSourceStateAndHoldsItsTarget) {
    Window().SetBlankingPolygonMode(1);
    Window().ActivateMirroring(1);
    Window().SetFirstProjectionParameter(2.f);
    Window().SetSecondProjectionParameter(30.f);
    SetUniformBackground(1, 2, 3);
    KOVPixelImage* target = new KOVPixelImage(20, 10, KOVPixelFormatRGB);
    KOVSupport* offscreen = createSupport(&Window(), target, nullptr, 1);
    ASSERT_NE(offscreen, nullptr);
    const unsigned long targetRefs = target->GetRefCount();
    target->Release(); // the support keeps it alive
    EXPECT_EQ(targetRefs, 2u);
    EXPECT_EQ(offscreen->GetTarget(), target);
    EXPECT_EQ(offscreen->GetDrawingWidth(), 20.f);
    EXPECT_EQ(offscreen->GetDrawingHeight(), 10.f);
    EXPECT_EQ(offscreen->GetBlankingPolygonMode(), 1);
    EXPECT_EQ(offscreen->IsMirroringActive(), 1);
    EXPECT_EQ(offscreen->GetSecondProjectionParameter(), 30.f);
    EXPECT_EQ(offscreen->GetBackgroundOverload(), Window().GetBackgroundOverload());
    ASSERT_EQ(offscreen->GetViewpointCount(), 1);
    EXPECT_EQ(offscreen->GetViewpoint(0), _camera.get()); // shared, not copied
    offscreen->Release();
}

TEST_F(Support, RefusesTargetsWithoutPixelsOrBeyondOnePass) {
    KOVRef<KOVPixelImage> empty(new KOVPixelImage(0, 10, KOVPixelFormatRGBA));
    EXPECT_EQ(createSupport(&Window(), empty.get(), nullptr, 1), nullptr);
    KOVGLContext* context = KOVGLContext::Get();
    ASSERT_NE(context, nullptr);
    KOVRef<KOVPixelImage> wide(
        new KOVPixelImage(context->GetMaxRenderbufferSize() + 1, 1, KOVPixelFormatGrey));
    EXPECT_EQ(createSupport(&Window(), wide.get(), nullptr, 1), nullptr);
    EXPECT_EQ(createSupport(nullptr, wide.get(), nullptr, 1), nullptr);
}

struct ListCase {
    const char* name;
    std::vector<int> removed; // indices into the three viewpoints, in removal order
    std::vector<int> putBack;
};
class SupportList : public Support, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SupportList, ViewpointsPutBackTakeTheirPlaceAndThePictureReturns) {
    KOVRef<KOVViewpoint> second(KOVGLTestScene::MakeCamera(*_model, 0));
    KOVRef<KOVViewpoint> third(KOVGLTestScene::MakeDrawingCamera(*_model));
    _camera->SetGLViewport(0, 0, W / 2, H);
    second->SetGLViewport(W / 2, 0, W / 2, H);
    third->SetGLViewport(W / 4, H / 4, W / 2, H / 2);
    Window().AddViewpoint(second.get(), 0);
    Window().AddViewpoint(third.get(), 0);
    KOVViewpoint* const all[3] = {_camera.get(), second.get(), third.get()};
    SetUniformBackground(0, 255, 0);
    KOVRef<KOVPixelImage> before = KOVGLDrawPicture(Window(), W, H);

    for (int i : GetParam().removed)
        Window().RemoveViewpoint(all[i]);
    EXPECT_EQ(Window().GetViewpointCount(), 3 - static_cast<int>(GetParam().removed.size()));
    for (int i : GetParam().putBack)
        Window().AddViewpoint(all[i], 1);
    ASSERT_EQ(Window().GetViewpointCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Window().GetViewpoint(i), all[i]) << "slot " << i;
    KOVRef<KOVPixelImage> after = KOVGLDrawPicture(Window(), W, H);
    EXPECT_TRUE(KOVImagesMatch(*after, *before, 0.0, 0, std::string("support-list-") + GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(Orders, SupportList,
                         ::testing::Values(ListCase{"others_of_first", {1, 2}, {1, 2}},
                                           ListCase{"others_of_last", {0, 1}, {0, 1}},
                                           ListCase{"others_of_middle", {0, 2}, {0, 2}},
                                           ListCase{"all_back_reversed", {0, 1, 2}, {2, 1, 0}},
                                           ListCase{"all_back_shuffled", {2, 0, 1}, {1, 2, 0}}),
                         [](const ::testing::TestParamInfo<ListCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Support, WithoutViewpointsNothingIsDrawn) {
    SetUniformBackground(0, 255, 0);
    Window().RemoveViewpoint(_camera.get());
    EXPECT_EQ(Window().GetViewpointCount(), 0);
    KOVRef<KOVPixelImage> none = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(none);
    EXPECT_EQ(KOVGLCountColor(*none, 0, 255, 0), 0);
}

} // namespace

// Pictures drawn in two halves, the next started before the last is read back and finished in
// any order, are the pictures each support draws alone; one started and never finished gives
// its framebuffer back when it dies. A single-sampled picture is read in the read context
// while the one started after it is held back, a multisampled one in the drawing context.
class SupportStarted : public Support, public ::testing::WithParamInterface<int> {};

TEST_P(SupportStarted, DrawsStartedTogetherGiveEachItsOwnPicture) {
    Window().SetNbMultisamples(GetParam());
    const float zooms[3] = {1.f, 2.5f, 0.6f};
    std::vector<KOVRef<KOVPixelImage>> alone;
    for (float zoom : zooms) {
        _camera->SetZoom(zoom);
        alone.push_back(KOVGLDrawPicture(Window(), W, H));
        ASSERT_TRUE(alone.back());
    }
    std::vector<KOVRef<KOVPixelImage>> targets;
    std::vector<KOVRef<KOVSupport>> supports;
    for (float zoom : zooms) {
        _camera->SetZoom(zoom);
        targets.emplace_back(new KOVPixelImage(W, H, KOVPixelFormatRGBA));
        supports.emplace_back(createSupport(&Window(), targets.back().get(), nullptr, 1));
        ASSERT_TRUE(supports.back());
        supports.back()->StartDraw();
        ASSERT_FALSE(supports.back()->LastDrawFailed());
    }
    _camera->SetZoom(4.f); // moved on: the started pictures keep the cameras they began with
    for (int i : {1, 0}) {
        supports[static_cast<size_t>(i)]->FinishDraw();
        EXPECT_FALSE(supports[static_cast<size_t>(i)]->LastDrawFailed());
        EXPECT_TRUE(
            KOVImagesMatch(*targets[static_cast<size_t>(i)], *alone[static_cast<size_t>(i)], 0.0, 0,
                           "support-started-" + std::to_string(GetParam()) + "-" + std::to_string(i)));
    }
    supports[2].Reset(); // started, never finished
    _camera->SetZoom(zooms[2]);
    KOVRef<KOVPixelImage> again = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(again);
    EXPECT_TRUE(
        KOVImagesMatch(*again, *alone[2], 0.0, 0, "support-after-unfinished-" + std::to_string(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Samples, SupportStarted, ::testing::Values(1, 4));

// A started picture read straight into a place of a larger RGBA image is the lower-left part
// of the picture the support draws alone, there and nowhere else, with an opaque and with a
// transparent background (colours un-premultiplied as in the target); its own target keeps
// what it had. Where the support cannot (another format, a place outside the image, a mirrored
// picture, nothing started) it refuses, and FinishDraw then gives the picture as usual.
TEST_F(Support, APictureReadIntoAPlaceOfALargerImageIsItsPartThere) {
    constexpr int BigW = 2 * W + 3, BigH = H + 5, X = 3, Y = 2, PartW = W - 10, PartH = H - 4;
    Window().SetNbMultisamples(4);
    for (int alpha : {255, 0}) {
        SCOPED_TRACE(alpha);
        KOVRef<KOVVisInfiniteEnvPrintOverload> overload(KOVVisInfiniteEnvPrintOverload::Create());
        overload->SetUniformBackgroundMode(40, 90, 160, alpha);
        Window().SetBackgroundOverload(overload.get());
        KOVRef<KOVPixelImage> alone = KOVGLDrawPicture(Window(), W, H);
        ASSERT_TRUE(alone);
        KOVRef<KOVPixelImage> target(new KOVPixelImage(W, H, KOVPixelFormatRGBA));
        std::memset(target->GetPixelsToModify(), 0x11, target->GetByteCount());
        KOVRef<KOVPixelImage> big(new KOVPixelImage(BigW, BigH, KOVPixelFormatRGBA));
        std::memset(big->GetPixelsToModify(), 0x77, big->GetByteCount());
        KOVRef<KOVSupport> support(createSupport(&Window(), target.get(), nullptr, 1));
        ASSERT_TRUE(support);
        EXPECT_FALSE(support->FinishDrawInto(*big, X, Y, PartW, PartH)) << "nothing started";
        support->StartDraw();
        ASSERT_FALSE(support->LastDrawFailed());
        ASSERT_TRUE(support->FinishDrawInto(*big, X, Y, PartW, PartH));
        EXPECT_FALSE(support->LastDrawFailed());
        int wrong = 0, touched = 0;
        for (int y = 0; y < BigH; ++y)
            for (int x = 0; x < BigW; ++x) {
                const unsigned char* got = KOVGLPixel(*big, x, y);
                if (x >= X && x < X + PartW && y >= Y && y < Y + PartH)
                    wrong += std::memcmp(got, KOVGLPixel(*alone, x - X, y - Y), 4) != 0;
                else
                    touched += got[0] != 0x77 || got[1] != 0x77 || got[2] != 0x77 || got[3] != 0x77;
            }
        EXPECT_EQ(wrong, 0) << "pixels of the part unlike the picture's";
        EXPECT_EQ(touched, 0) << "pixels written outside the part";
        EXPECT_EQ(KOVGLCountColor(*target, 0x11, 0x11, 0x11), W * H) << "the target is left as it was";
    }

    KOVRef<KOVPixelImage> alone = KOVGLDrawPicture(Window(), W, H);
    KOVRef<KOVPixelImage> rgb(new KOVPixelImage(BigW, BigH, KOVPixelFormatRGB));
    KOVRef<KOVPixelImage> big(new KOVPixelImage(BigW, BigH, KOVPixelFormatRGBA));
    ASSERT_TRUE(alone);
    struct Refusal {
        const char* name;
        KOVPixelImage* image;
        int x, y, width, height;
        bool mirrored;
    };
    // clang-format off
    const Refusal refusals[] = {
        // name             image       x              y         width      height     mirrored
        {"rgb image",       rgb.get(),  0,             0,        W,         H,         false},
        {"past the right",  big.get(),  BigW - W + 1,  0,        W,         H,         false},
        {"past the top",    big.get(),  0,             BigH - 3, W,         H,         false},
        {"left of it",      big.get(),  -1,            0,        W,         H,         false},
        {"wider than drawn", big.get(), 0,             0,        W + 1,     H,         false},
        {"empty part",      big.get(),  0,             0,        0,         H,         false},
        {"mirrored",        big.get(),  0,             0,        W,         H,         true},
    };
    // clang-format on
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        KOVRef<KOVPixelImage> target(new KOVPixelImage(W, H, KOVPixelFormatRGBA));
        KOVRef<KOVSupport> support(createSupport(&Window(), target.get(), nullptr, 1));
        ASSERT_TRUE(support);
        support->ActivateMirroring(refusal.mirrored ? 1 : 0);
        support->StartDraw();
        EXPECT_FALSE(
            support->FinishDrawInto(*refusal.image, refusal.x, refusal.y, refusal.width, refusal.height));
        support->FinishDraw();
        ASSERT_FALSE(support->LastDrawFailed());
        if (!refusal.mirrored) {
            EXPECT_TRUE(KOVImagesMatch(*target, *alone, 0.0, 0, "support-refused-into"));
        }
    }
}

// A device may keep more samples a pixel than were asked for (the software rasteriser keeps 4
// for 2): the resolve averages every sample kept, so the picture is the one drawn at the count
// the device keeps, not an average of some of its samples.
TEST_F(Support, EverySampleTheDeviceKeepsIsResolved) {
    KOVGLContext* context = KOVGLContext::Get();
    ASSERT_TRUE(context && context->MakeCurrent());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture);
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, 2, GL_RGBA8, 4, 4, GL_TRUE);
    GLint kept = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &kept);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glDeleteTextures(1, &texture);
    if (kept <= 2)
        GTEST_SKIP() << "this device keeps the 2 samples asked for";
    Window().SetNbMultisamples(2);
    KOVRef<KOVPixelImage> two = KOVGLDrawPicture(Window(), W, H);
    Window().SetNbMultisamples(kept);
    KOVRef<KOVPixelImage> keptCount = KOVGLDrawPicture(Window(), W, H);
    ASSERT_TRUE(two && keptCount);
    EXPECT_TRUE(KOVImagesMatch(*two, *keptCount, 0.0, 0, "support-samples-kept"));
}
