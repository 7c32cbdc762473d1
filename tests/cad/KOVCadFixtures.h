#pragma once

#include <string>
#include <vector>

// Small CAD files made with OCCT's modelling API and written with its STEP and IGES writers,
// for the tests and the benchmark: the real kinds of part a user opens.
//   box-hole     a 40 x 30 x 20 box with a through hole of radius 6 along z at its centre
//   cylinder     radius 20, height 30, its axis z through the origin
//   torus        radii 30 and 8 about z
//   fillet       a 40 x 30 x 20 block with every edge rounded to 3
//   bspline      a B-spline surface patch of 60 x 40 with a wave
//   turned       one part of two cylinders (radius 10, height 30), each placed by a location
//                of its own: turned 90 degrees about x and raised 10, turned 90 degrees about
//                y and moved 50 along y
//   assembly     "pair": part "block" (10 x 10 x 10, red #cc2020) placed twice, at (0,0,0)
//                and (30,0,0), and part "pin" (cylinder r 4, h 20, blue #2040cc) at (0,30,0)
//   coloured     a 20 x 20 x 20 box whose six faces each have their own colour
//                (+z red, -z green, +x blue, -x yellow, +y cyan, -y magenta)
//   big          "rack": `count` parts of their own (holed plates with rounded edges, rings,
//                housings), each placed twice, for the benchmark
// A `unit` other than "MM" ("M", "INCH") writes the file in that length unit. Returns false
// with OCCT's reason in `error`.
bool KOVWriteCadFixture(const std::string& kind, const std::string& path, std::string& error,
                        const std::string& unit = "MM", int count = 0);

// The "assembly" fixture written as an assembly file that names each part's own STEP file,
// written beside it as "part-*" (external references).
bool KOVWriteExternalAssembly(const std::string& path, std::string& error);

// The kinds KOVWriteCadFixture makes.
std::vector<std::string> KOVCadFixtureKinds();
