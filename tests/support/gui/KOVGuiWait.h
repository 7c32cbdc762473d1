#pragma once

#include <QTest>

// How long a gui test waits for what should come (a window shown, a capture saved): long
// enough for a sanitizer build on a loaded two-core machine. A wait that holds ends at once,
// so only a failing test waits it out.
constexpr int kKOVGuiPatienceMs = 120000;

// Lets the event loop run until iDone() holds or iMilliseconds pass; true when it held.
template <class Predicate> bool KOVWaitFor(Predicate iDone, int iMilliseconds = kKOVGuiPatienceMs) {
    return QTest::qWaitFor(iDone, iMilliseconds);
}

// A window exposed (mapped and drawn) or made active, with the same patience.
inline bool KOVWaitExposed(QWidget* iWindow) {
    return QTest::qWaitForWindowExposed(iWindow, kKOVGuiPatienceMs);
}
inline bool KOVWaitActive(QWidget* iWindow) {
    return QTest::qWaitForWindowActive(iWindow, kKOVGuiPatienceMs);
}
