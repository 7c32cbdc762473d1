#pragma once

// The only place the GL API is pulled in: entry points are linked directly from libOpenGL
// (GLVND), which exports the whole core profile, so no loader is needed.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
