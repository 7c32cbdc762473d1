#include "KOVGLRenderer.h"

#include "KOVGLChunkDrawer.h"
#include "KOVGLFrustum.h"
#include "KOVGLLabelFont.h"
#include "KOVGLLabelQuads.h"
#include "KOVGLProgramBuilder.h"
#include "KOVGLShaderSources.h"
#include "KOVGLStatistics.h"
#include "KOVViewpoint.h"

#include <cmath>
#include <cstddef>

namespace {
// Framebuffers kept for reuse (the tiles of a grab come in up to four sizes, two of each when
// the next tile is drawn while the last is read), within a budget of pixels: two tiles of the
// largest offscreen buffer, not more; a larger picture's framebuffer goes once it is drawn.
// Pixels, not samples: a multisampled tile made anew for every tile of a poster would cost
// more than its drawing.
constexpr size_t KeptTargets = 8;
constexpr long long LargestKeptTarget = 4096LL * 4096LL;
constexpr long long KeptTargetPixels = 2 * LargestKeptTarget;
// Lines and points are drawn this much nearer (normalised depth) than the faces they lie on,
// points nearer than lines through them: equal depths would be decided by rounding, which
// differs between a tile and the full picture. A constant in normalised depth is the same for
// every tile of a picture.
constexpr float LineDepthBias = -4e-4f;
constexpr float PointDepthBias = -6e-4f;
// Half the width of the widest edge lines in common use, and a pixel to spare.
constexpr float FaceDepthPushPixels = 2.f;

const float GradientBottom[3] = {0.36f, 0.40f, 0.50f};
const float GradientTop[3] = {0.80f, 0.84f, 0.92f};

GLint Uniform(const KOVGLProgram& program, const char* name) {
    return glGetUniformLocation(program.Get(), name);
}

void SetMatrix(const KOVGLProgram& program, const double m[16]) {
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = static_cast<float>(m[i]);
    glUniformMatrix4fv(Uniform(program, "uModelToClip"), 1, GL_FALSE, values);
}

void SetViewportUniforms(const KOVGLProgram& program, const KOVGLViewDraw& view) {
    glUniform2f(Uniform(program, "uViewportSize"), static_cast<float>(view.width),
                static_cast<float>(view.height));
    glUniform2f(Uniform(program, "uViewportOrigin"), static_cast<float>(view.x), static_cast<float>(view.y));
}

bool IsDrawn(const KOVGLViewDraw& view) {
    return view.viewpoint && view.width > 0 && view.height > 0;
}

long long PixelsOf(const KOVGLRenderTarget& target) {
    return static_cast<long long>(target.GetWidth()) * target.GetHeight();
}

} // namespace

bool KOVGLIsTransparent(const KOVGLDrawOptions& options) {
    return options.uniformBackground && options.background[3] < 1.f;
}

KOVGLRenderer::KOVGLRenderer(bool readContext)
    : _meshProgram(
          KOVGLBuildProgram(KOVGLShaderSources::MeshVertex, nullptr, KOVGLShaderSources::MeshFragment)),
      _lineProgram(KOVGLBuildProgram(KOVGLShaderSources::ScreenSpaceVertex, KOVGLShaderSources::LineGeometry,
                                     KOVGLShaderSources::LineFragment)),
      _pointProgram(KOVGLBuildProgram(KOVGLShaderSources::ScreenSpaceVertex,
                                      KOVGLShaderSources::PointGeometry, KOVGLShaderSources::PointFragment)),
      _textProgram(
          KOVGLBuildProgram(KOVGLShaderSources::TextVertex, nullptr, KOVGLShaderSources::TextFragment)),
      _gradientProgram(KOVGLBuildProgram(KOVGLShaderSources::FullScreenVertex, nullptr,
                                         KOVGLShaderSources::GradientFragment)),
      _emptyVertexArray(KOVGLMakeVertexArray()), _textVertexArray(KOVGLMakeVertexArray()),
      _textBuffer(KOVGLMakeBuffer()) {
    glBindVertexArray(_textVertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, _textBuffer.Get());
    constexpr GLsizei stride = sizeof(KOVGLTextVertex);
    auto attribute = [](GLuint location, GLint size, GLenum type, GLboolean normalised, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(KOVGLTextVertex, pixel));
    attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(KOVGLTextVertex, texel));
    attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(KOVGLTextVertex, color));
    attribute(3, 1, GL_FLOAT, GL_FALSE, offsetof(KOVGLTextVertex, glyph));
    glBindVertexArray(0);
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    _maxSamples = maxSamples > 1 ? maxSamples : 1;
    // The read context reads a texture without a framebuffer of its own (GL 4.5).
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    _readInReadContext = readContext && (major > 4 || (major == 4 && minor >= 5));
}

KOVGLRenderer::~KOVGLRenderer() = default;

bool KOVGLRenderer::IsValid() const {
    // A missing font only costs the labels; missing programs cost the pictures.
    return _meshProgram && _lineProgram && _pointProgram && _textProgram && _gradientProgram;
}

std::shared_ptr<KOVGLRenderTarget> KOVGLRenderer::AcquireTarget(int width, int height, int samples) {
    for (size_t i = 0; i < _targets.size(); ++i) {
        // Held elsewhere: a pending picture is still to be read from it.
        const bool pending = _targets[i].use_count() > 1;
        if (!pending && _targets[i]->GetWidth() == width && _targets[i]->GetHeight() == height &&
            _targets[i]->GetSamples() == samples) {
            std::shared_ptr<KOVGLRenderTarget> found = std::move(_targets[i]);
            _targets.erase(_targets.begin() + static_cast<std::ptrdiff_t>(i));
            _targets.insert(_targets.begin(), std::move(found));
            return _targets.front();
        }
    }
    auto target = std::make_shared<KOVGLRenderTarget>(width, height, samples);
    if (!target->IsComplete())
        return nullptr;
    _targets.insert(_targets.begin(), std::move(target));
    long long pixels = 0;
    for (size_t i = 0; i < _targets.size(); ++i) {
        pixels += PixelsOf(*_targets[i]);
        // The newest one stays whatever its size: it is about to be drawn into.
        if (i > 0 && (i >= KeptTargets || pixels > KeptTargetPixels)) {
            _targets.resize(i);
            break;
        }
    }
    return _targets.front();
}

bool KOVGLRenderer::Render(int width, int height, const std::vector<KOVGLViewDraw>& views,
                           const KOVGLDrawOptions& options, std::vector<unsigned char>& rgba) {
    const std::unique_ptr<KOVGLPendingPicture> picture = Start(width, height, views, options);
    if (!picture)
        return false;
    picture->Read(rgba);
    return true;
}

std::unique_ptr<KOVGLPendingPicture> KOVGLRenderer::Start(int width, int height,
                                                          const std::vector<KOVGLViewDraw>& views,
                                                          const KOVGLDrawOptions& options) {
    const int samples = options.samples < 1             ? 1
                        : options.samples > _maxSamples ? _maxSamples
                                                        : options.samples;
    // The last picture's drawing goes to the device before this one's.
    SubmitStarted();
    std::shared_ptr<KOVGLRenderTarget> target = AcquireTarget(width, height, samples);
    if (!target)
        return nullptr;
    target->Bind();
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearDepth(1.);
    // Each view paints its own area, background first, and clears the depth it draws with;
    // only what no view covers is cleared here. A clear costs the software rasteriser a write
    // of every sample, and one that follows a drawing (the gradient background's) is a second
    // pass over the whole target where one before it joins the first.
    bool covered = false;
    for (const KOVGLViewDraw& view : views)
        covered = covered || (IsDrawn(view) && view.x <= 0 && view.y <= 0 && view.x + view.width >= width &&
                              view.y + view.height >= height);
    if (!covered) {
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_SCISSOR_TEST);
    for (const KOVGLViewDraw& view : views)
        if (IsDrawn(view))
            DrawView(view, options);
    glDisable(GL_SCISSOR_TEST);
    auto fence = std::make_shared<KOVGLPictureFence>();
    // A multisampled picture is resolved at once (a drawing of its own on the driver's threads,
    // which waits for the samples as a read would): submitted with it, the resolve overlaps the
    // next picture's vertex work, where resolving it in the read context would wait for it.
    const bool readLater = _readInReadContext && samples == 1;
    if (readLater)
        _started = fence;
    else
        target->Resolve();
    if (PixelsOf(*target) > LargestKeptTarget)
        _targets.erase(_targets.begin());
    return std::make_unique<KOVGLPendingPicture>(std::move(target), std::move(fence), !readLater,
                                                 KOVGLIsTransparent(options));
}

void KOVGLRenderer::SubmitStarted() {
    if (const std::shared_ptr<KOVGLPictureFence> started = _started.lock())
        started->Submit();
    _started.reset();
}

void KOVGLRenderer::DrawView(const KOVGLViewDraw& view, const KOVGLDrawOptions& options) {
    glViewport(view.x, view.y, view.width, view.height);
    glScissor(view.x, view.y, view.width, view.height);
    const KOVScene* scene = view.viewpoint->GetScene();
    const KOVGLSceneUpload* upload = scene ? &_scenes.Get(*scene) : nullptr;
    const KOVGLSceneBounds bounds = upload ? upload->Bounds() : KOVGLSceneBounds();
    const KOVGLCamera camera = KOVGLMakeCamera(*view.viewpoint, view.width, view.height, bounds,
                                               options.pixelScale, options.jitterX, options.jitterY);
    const bool drawsScene = upload && camera.drawable;
    // Before the background, which may be a drawing: a clear after it is a pass of its own.
    glDepthMask(GL_TRUE);
    if (drawsScene)
        glClear(GL_DEPTH_BUFFER_BIT);
    DrawBackground(view, camera, options);
    if (!drawsScene)
        return;
    glDepthMask(GL_TRUE);
    if (camera.is3D) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        // 2D geometry is drawn in its order, later over earlier.
        glDisable(GL_DEPTH_TEST);
    }
    DrawMeshes(*upload, camera, view, options);
    DrawScreenPrimitives(*upload, camera, view, options);
    glDisable(GL_DEPTH_TEST);
    DrawLabels(*upload, camera, view, options);
}

void KOVGLRenderer::DrawBackground(const KOVGLViewDraw& view, const KOVGLCamera& camera,
                                   const KOVGLDrawOptions& options) {
    if (options.uniformBackground) {
        // Premultiplied: an opaque colour is itself, a transparent one adds nothing to the
        // samples of an edge that it shares with a face.
        const float alpha = options.background[3];
        glClearColor(options.background[0] * alpha, options.background[1] * alpha,
                     options.background[2] * alpha, alpha);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glUseProgram(_gradientProgram.Get());
    glUniform1f(Uniform(_gradientProgram, "uBase"), static_cast<float>(camera.gradientBase));
    glUniform1f(Uniform(_gradientProgram, "uSlope"), static_cast<float>(camera.gradientSlope));
    glUniform1f(Uniform(_gradientProgram, "uViewportY"), static_cast<float>(view.y));
    glUniform3fv(Uniform(_gradientProgram, "uBottom"), 1, GradientBottom);
    glUniform3fv(Uniform(_gradientProgram, "uTop"), 1, GradientTop);
    glBindVertexArray(_emptyVertexArray.Get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void KOVGLRenderer::DrawMeshes(const KOVGLSceneUpload& scene, const KOVGLCamera& camera,
                               const KOVGLViewDraw& view, const KOVGLDrawOptions& options) {
    if (scene.Meshes().empty())
        return;
    const KOVGLFrustum frustum(camera.modelToClip);
    glUseProgram(_meshProgram.Get());
    SetMatrix(_meshProgram, camera.modelToClip);
    glUniform3fv(Uniform(_meshProgram, "uLight"), 1, camera.light);
    glUniform4fv(Uniform(_meshProgram, "uEye"), 1, camera.eye);
    SetViewportUniforms(_meshProgram, view);
    glUniform1f(Uniform(_meshProgram, "uDepthPushPixels"),
                camera.is3D ? FaceDepthPushPixels * options.sizeScale : 0.f);
    size_t indices = 0;
    for (const KOVGLSceneUpload::Mesh& mesh : scene.Meshes()) {
        glUniform1i(Uniform(_meshProgram, "uLit"), mesh.lit && camera.is3D ? 1 : 0);
        glBindVertexArray(mesh.vertexArray.Get());
        indices += KOVGLChunkDrawer(mesh.chunks, options.culling ? &frustum : nullptr).Draw();
    }
    glBindVertexArray(0);
    KOVGLStatistics::CountTriangles(static_cast<uint64_t>(indices / 3));
}

void KOVGLRenderer::DrawScreenPrimitives(const KOVGLSceneUpload& scene, const KOVGLCamera& camera,
                                         const KOVGLViewDraw& view, const KOVGLDrawOptions& options) {
    struct Pass {
        const KOVGLProgram* program;
        const KOVGLSceneUpload::Primitives* primitives;
        GLenum mode;
        float bias;
    };
    const Pass passes[2] = {{&_lineProgram, &scene.Lines(), GL_LINES, camera.is3D ? LineDepthBias : 0.f},
                            {&_pointProgram, &scene.Points(), GL_POINTS, camera.is3D ? PointDepthBias : 0.f}};
    for (const Pass& pass : passes) {
        if (pass.primitives->count == 0)
            continue;
        const KOVGLProgram& program = *pass.program;
        glUseProgram(program.Get());
        SetMatrix(program, camera.modelToClip);
        SetViewportUniforms(program, view);
        glUniform1f(Uniform(program, "uDepthBias"), pass.bias);
        glUniform1f(Uniform(program, "uSizeScale"), options.sizeScale);
        glUniform4fv(Uniform(program, "uEye"), 1, camera.eye);
        glBindVertexArray(pass.primitives->vertexArray.Get());
        glDrawArrays(pass.mode, 0, pass.primitives->count);
    }
    glBindVertexArray(0);
}

KOVGLFont* KOVGLRenderer::LabelFont() {
    if (!_fontLookedUp.load(std::memory_order_relaxed)) {
        _font = KOVGLOpenLabelFont(_fontProblem);
        _fontLookedUp.store(true, std::memory_order_release);
    }
    return _font.get();
}

const char* KOVGLRenderer::GetFontProblem() const {
    return _fontLookedUp.load(std::memory_order_acquire) ? _fontProblem.c_str() : "";
}

void KOVGLRenderer::DrawLabels(const KOVGLSceneUpload& scene, const KOVGLCamera& camera,
                               const KOVGLViewDraw& view, const KOVGLDrawOptions& options) {
    if (scene.Labels().empty())
        return;
    KOVGLFont* font = LabelFont();
    if (!font)
        return;
    glUseProgram(_textProgram.Get());
    SetViewportUniforms(_textProgram, view);
    glUniform1i(Uniform(_textProgram, "uAtlas"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Coverage blends the colour; the alpha composes "over" as well (premultiplied), so a label
    // on a transparent background keeps its ink, and on an opaque one the alpha stays 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_textVertexArray.Get());
    glBindBuffer(GL_ARRAY_BUFFER, _textBuffer.Get());
    std::vector<KOVGLTextVertex> vertices;
    const int blankingMargin = options.blanking ? KOVGLBlankingMargin(options.sizeScale) : -1;
    for (const KOVSceneLabel& label : scene.Labels()) {
        const KOVGLGlyphAtlas* atlas =
            font->GetAtlas(KOVGLFont::PixelSizeOf(label.pixelHeight * options.sizeScale), label.text);
        int x = 0, y = 0;
        if (!atlas || !KOVGLPlaceLabel(label, camera, view.width, view.height, x, y))
            continue;
        vertices.clear();
        KOVGLAppendLabelQuads(label, font->Layout(*atlas, label.text), x, y, blankingMargin, vertices);
        if (vertices.empty())
            continue;
        glBindTexture(GL_TEXTURE_2D, atlas->texture.Get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(KOVGLTextVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}
