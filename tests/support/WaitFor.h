#pragma once
// Runs the event loop until `done` holds or `ms` have passed, and says which.
// Qt's own waiting macros report a time-out to Qt's test log and return,
// which a gtest run neither reads nor counts: a test waits with this and
// asserts on its answer.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace olvo::test {

template <typename Done>
bool WaitFor(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

} // namespace olvo::test
