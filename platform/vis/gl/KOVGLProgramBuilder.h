#pragma once

#include "KOVGLHandle.h"

#include <string>

// Compiles and links a program from GLSL sources (geometry stage optional: null). An empty
// handle when a stage fails to compile or the link fails; the log goes to `log` when given,
// to stderr otherwise.
KOVGLProgram KOVGLBuildProgram(const char* vertex, const char* geometry, const char* fragment,
                               std::string* log = nullptr);
