// The viewer: its size, current viewer, main viewpoint and multi-viewpoint interface.
#include "KOVGLDevice.h"
#include "KOVGLTestPictures.h"
#include "KOVGLTestScene.h"

#include <gtest/gtest.h>

namespace {

// Creates small viewers and checks what they report: which one is current, how large they and
// their support are, which viewpoints they hold, and how references keep them alive. The current
// viewer is shared by the whole process, so a viewer left over from one test would break the first
// assertion here; hence the KOVRef holders, and the explicit Release calls where a raw pointer is
// used. When creation with a valid size gives null, the test leaves through KOV_NO_GL_DEVICE
// before touching the viewer.
TEST(Viewer, FirstCreatedIsCurrentUntilAnotherIsMadeCurrentOrItDies) {
    ASSERT_EQ(KOVViewer::GetCurrentViewer(), nullptr);
    KOVRef<KOVViewer> first(KOVViewer::Create(64, 48));
    if (!first)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVViewer> second(KOVViewer::Create(32, 24));
    ASSERT_TRUE(second);
    EXPECT_EQ(KOVViewer::GetCurrentViewer(), first.get());
    second->MakeCurrent();
    EXPECT_EQ(KOVViewer::GetCurrentViewer(), second.get());
    // The first viewer is still alive here, yet it does not become current again: the end of the
    // current viewer leaves none.
    second.Reset();
    EXPECT_EQ(KOVViewer::GetCurrentViewer(), nullptr);
}

TEST(Viewer, ReportsItsSizeAndItsSupportDrawsAtThatSize) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(200, 150));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    float w = 0.f, h = 0.f;
    viewer->GetGraphicSize(&w, &h);
    EXPECT_EQ(w, 200.f);
    EXPECT_EQ(h, 150.f);
    KOVSupport* support = viewer->GetSupport();
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->GetDrawingWidth(), 200.f);
    EXPECT_EQ(support->GetDrawingHeight(), 150.f);
    ASSERT_NE(support->GetTarget(), nullptr);
    EXPECT_EQ(support->GetTarget()->GetWidth(), 200);
    EXPECT_EQ(support->GetTarget()->GetHeight(), 150);
}

TEST(Viewer, RefusesSizesWithoutPixels) {
    EXPECT_EQ(KOVViewer::Create(0, 100), nullptr);
    EXPECT_EQ(KOVViewer::Create(100, -1), nullptr);
}

TEST(Viewer, MainViewpointIsTheFirst3DOneAndEveryViewpointSaysWhereItIs) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(200, 100));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> model(KOVGLTestScene::MakeModel());
    KOVRef<KOVViewpoint> drawing(KOVGLTestScene::MakeDrawingCamera(*model));
    KOVRef<KOVViewpoint> left(KOVGLTestScene::MakeCamera(*model, 1));
    KOVRef<KOVViewpoint> right(KOVGLTestScene::MakeCamera(*model, 0));
    EXPECT_EQ(viewer->GetMain3DViewpoint(), nullptr);
    // The 2D camera goes in first, so a main viewpoint chosen simply as the first entry would be
    // this one and fail the check for left.
    viewer->AddViewpoint(drawing.get(), 0, 0, 0, 0);
    viewer->AddViewpoint(left.get(), 0, 0, 100, 100);
    viewer->AddViewpoint(right.get(), 100, 0, 100, 100);
    EXPECT_EQ(viewer->GetMain3DViewpoint(), left.get());
    EXPECT_EQ(viewer->GetViewpointCount(), 3);
    EXPECT_EQ(viewer->GetSupport()->GetViewpointCount(), 3);
    // No expected value is -1, so an output that GetGLViewport leaves unwritten is noticed.
    int x = -1, y = -1, w = -1, h = -1;
    drawing->GetGLViewport(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 200); // all zero: the whole area, spelt out
    EXPECT_EQ(h, 100);
    right->GetGLViewport(x, y, w, h);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(w, 100);
}

TEST(Viewer, MultiViewpointInterfaceListsTheLayoutInOrderAndKeepsTheViewerAlive) {
    // Held as a raw pointer because the test gives up its own reference halfway, while the
    // interface still needs the viewer.
    KOVViewer* viewer = KOVViewer::Create(100, 100);
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    KOVRef<KOVScene> model(KOVGLTestScene::MakeModel());
    KOVRef<KOVViewpoint> a(KOVGLTestScene::MakeCamera(*model, 1));
    KOVRef<KOVViewpoint> b(KOVGLTestScene::MakeDrawingCamera(*model));
    viewer->AddViewpoint(a.get(), 0, 0, 50, 100);
    viewer->AddViewpoint(b.get(), 50, 0, 50, 100);

    KOVI3DMultiViewpointViewer* multi = nullptr;
    ASSERT_GE(viewer->QueryInterface(IID_KOVI3DMultiViewpointViewer, reinterpret_cast<void**>(&multi)), 0);
    ASSERT_NE(multi, nullptr);
    viewer->Release(); // the interface holds the viewer
    KOVRawCollPV entries;
    multi->GetViewpointEntries(entries);
    ASSERT_EQ(entries.Size(), 2);
    // The collection counts from 1: with two entries the valid indices are 1 and 2.
    EXPECT_EQ(static_cast<KOVViewpointEntry*>(entries[1])->GetViewpoint(), a.get());
    EXPECT_EQ(static_cast<KOVViewpointEntry*>(entries[2])->GetViewpoint(), b.get());
    // Taken while the scene and both cameras are held by this test, so their release cannot add to
    // the drop. With 10 objects before, 8 or fewer must remain: at least two have to go.
    const long before = KOVBaseUnknown::GetLiveObjectCount();
    multi->Release(); // last reference: interface, viewer and its support go
    EXPECT_LT(KOVBaseUnknown::GetLiveObjectCount(), before - 1);
}

TEST(Viewer, UnknownInterfaceIsRefusedWithNull) {
    KOVRef<KOVViewer> viewer(KOVViewer::Create(10, 10));
    if (!viewer)
        KOV_NO_GL_DEVICE("");
    static const KOVIID unknown{"Unknown"};
    // Starts as a non-null address, so the null check below passes only if the refused query
    // really wrote null.
    void* out = &out;
    EXPECT_LT(viewer->QueryInterface(unknown, &out), 0);
    EXPECT_EQ(out, nullptr);
}

} // namespace
