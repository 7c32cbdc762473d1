/*
 * Turns a container's tab-line attachments into grid cells for its children. For each child and
 * axis, the attachments naming it are folded into a leading and a trailing line, which then become
 * a span of cells. Children lacking a row or column are placed in a second pass, because that
 * needs the last row and first column used by the others.
 */
#include "KOVQtTabLinePlacement.h"

#include "KOVDialog.h"

#include <algorithm>
#include <optional>

namespace {

struct Edges {
    std::optional<int> leading;
    std::optional<int> trailing;
    bool fills = false;
};

Edges EdgesOf(const KOVDialog& iContainer, const KOVDialog* iChild, bool iHorizontal) {
    Edges edges;
    // When several attachments set the same edge of a child, the last one in the list wins.
    for (const KOVDlgTabLine& line : iContainer.GetAttachments()) {
        if (line.horizontal != iHorizontal ||
            std::find(line.controls.begin(), line.controls.end(), iChild) == line.controls.end())
            continue;
        if (line.kind == KOVDlgAttachBoth) {
            edges.leading = line.tabLine;
            edges.trailing = line.tabLine + 1;
            edges.fills = true;
        } else if (line.kind == KOVDlgAttachLeading) {
            edges.leading = line.tabLine;
        } else if (line.kind == KOVDlgAttachTrailing) {
            edges.trailing = line.tabLine;
        }
    }
    return edges;
}

std::optional<KOVQtSpan> SpanOf(const Edges& iEdges) {
    KOVQtSpan span;
    // A trailing line at or before the leading one is ignored: leading 4 with trailing 2 falls
    // through to the next case and gives [4, 5), held leading.
    if (iEdges.leading && iEdges.trailing && *iEdges.trailing > *iEdges.leading) {
        span.first = *iEdges.leading;
        span.last = *iEdges.trailing;
    } else if (iEdges.leading) {
        span.first = *iEdges.leading;
        span.last = span.first + 1;
        span.hold = KOVQtSpan::Leading;
    } else if (iEdges.trailing) {
        span.last = *iEdges.trailing;
        span.first = span.last - 1;
        span.hold = KOVQtSpan::Trailing;
    } else {
        return std::nullopt;
    }
    return span;
}

} // namespace

std::vector<KOVQtPlacement> KOVQtPlaceChildren(const KOVDialog& iContainer) {
    std::vector<KOVQtPlacement> placements;
    std::vector<KOVDialog*> unplacedRows;
    // The huge firstColumn means that no child has a column yet; it becomes 0 after the loop if
    // that is still so.
    int lastRow = 0, firstColumn = 1 << 30;
    for (KOVDialog* child : iContainer.GetChildren()) {
        KOVQtPlacement placement;
        placement.child = child;
        const std::optional<KOVQtSpan> row = SpanOf(EdgesOf(iContainer, child, true));
        const std::optional<KOVQtSpan> column = SpanOf(EdgesOf(iContainer, child, false));
        if (row) {
            placement.row = *row;
            // last is one past the span, so lastRow ends up as the first free row.
            lastRow = std::max(lastRow, row->last);
        }
        if (column) {
            placement.column = *column;
            firstColumn = std::min(firstColumn, column->first);
        }
        if (!row)
            unplacedRows.push_back(child);
        placements.push_back(placement);
    }
    if (firstColumn == 1 << 30)
        firstColumn = 0;
    for (KOVQtPlacement& placement : placements) {
        const bool noRow =
            std::find(unplacedRows.begin(), unplacedRows.end(), placement.child) != unplacedRows.end();
        if (noRow) {
            // With rows used up to 5, two such children get [5, 6) and [6, 7), in creation order.
            placement.row = {lastRow, lastRow + 1, KOVQtSpan::Leading};
            ++lastRow;
        }
        if (placement.column.last == 0)
            placement.column = {firstColumn, firstColumn + 1, KOVQtSpan::Leading};
    }
    return placements;
}
