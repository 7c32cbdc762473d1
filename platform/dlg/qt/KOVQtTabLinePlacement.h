#pragma once

#include "KOVQtExport.h"

#include <vector>

class KOVDialog;

// Where the tab-line attachments of a container put one child, read as a form: horizontal tab
// lines are rows, vertical ones columns. Along each axis a child attached with its leading edge
// at line a and its trailing edge at line b spans the cells [a, b); kind 5 at line a fills
// [a, a + 1); a leading edge alone sits at the start of the cell after its line, a trailing
// edge alone at the end of the cell before it. Children that end up in one cell share it,
// side by side, leading ones first.
struct KOV_QT_API KOVQtSpan {
    enum Hold { Fill, Leading, Trailing };
    int first = 0; // first cell
    int last = 0;  // one past the last cell
    Hold hold = Fill;
    bool operator==(const KOVQtSpan& o) const { return first == o.first && last == o.last && hold == o.hold; }
};

struct KOV_QT_API KOVQtPlacement {
    KOVDialog* child = nullptr;
    KOVQtSpan row;
    KOVQtSpan column;
};

// The children of iContainer in creation order with their places. A child no tab line names
// gets a row of its own below the others.
KOV_QT_API std::vector<KOVQtPlacement> KOVQtPlaceChildren(const KOVDialog& iContainer);
