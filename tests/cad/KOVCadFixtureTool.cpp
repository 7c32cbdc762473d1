// Writes one CAD fixture: kov_cad_fixture KIND OUT [UNIT [COUNT]] (KOVCadFixtures.h; KIND
// "external" for the assembly with external references), for the kovcapture tests and the
// benchmark.
#include "KOVCadFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::string kinds;
        for (const std::string& kind : KOVCadFixtureKinds())
            kinds += kind + ", ";
        std::fprintf(stderr,
                     "usage: kov_cad_fixture KIND OUT.stp|OUT.igs [UNIT [COUNT]]\n"
                     "KIND: %sbig (a rack of COUNT parts, 100 by default, each placed twice) or external (an "
                     "assembly whose parts are "
                     "files of their own)\n",
                     kinds.c_str());
        return 2;
    }
    std::string error;
    const std::string unit = argc > 3 ? argv[3] : "MM";
    const int count = argc > 4 ? std::atoi(argv[4]) : 0;
    const std::string kind = argv[1];
    const bool written = kind == "external" ? KOVWriteExternalAssembly(argv[2], error)
                                            : KOVWriteCadFixture(kind, argv[2], error, unit, count);
    if (!written) {
        std::fprintf(stderr, "kov_cad_fixture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
