#pragma once

#include <QTest>

// Lets the event loop run until iDone() holds or iMilliseconds pass; true when it held.
template <class Predicate> bool KOVWaitFor(Predicate iDone, int iMilliseconds = 20000) {
    return QTest::qWaitFor(iDone, iMilliseconds);
}
