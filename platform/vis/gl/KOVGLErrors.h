#pragma once

// Reports, on stderr, the GL errors raised since the last call, naming what was being done;
// returns false when there was one. A driver's error shows as an error, never only as a
// picture left unchanged.
bool KOVGLReportErrors(const char* doing);
