#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Lets the event loop run until iDone() holds or iMilliseconds pass; true when it held.
template <class Predicate> bool KOVWaitFor(Predicate iDone, int iMilliseconds = 20000) {
    QDeadlineTimer deadline(iMilliseconds);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}
