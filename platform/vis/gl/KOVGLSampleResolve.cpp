/*
 * Reduces a multisampled texture to plain pixels with a single full-screen triangle; Draw sets the
 * viewport, program and tests it needs and does not put the earlier ones back.
 */
#include "KOVGLSampleResolve.h"

#include "KOVGLProgramBuilder.h"
#include "KOVGLShaderSources.h"

KOVGLSampleResolve::KOVGLSampleResolve()
    : _program(KOVGLBuildProgram(KOVGLShaderSources::FullScreenVertex, nullptr,
                                 KOVGLShaderSources::ResolveFragment)),
      _emptyVertexArray(KOVGLMakeVertexArray()) {}

void KOVGLSampleResolve::Draw(GLuint multisampleTexture, int samples, int width, int height) const {
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(_program.Get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, multisampleTexture);
    // A sampler uniform takes the index of the texture unit, 0 for GL_TEXTURE0, not the texture's
    // name.
    glUniform1i(glGetUniformLocation(_program.Get(), "uSamples"), 0);
    glUniform1i(glGetUniformLocation(_program.Get(), "uSampleCount"), samples);
    glBindVertexArray(_emptyVertexArray.Get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
}
