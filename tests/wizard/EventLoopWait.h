#pragma once
// Waiting on the user-interface thread's event loop, for the wizard's parts
// that report through queued events (the correction engine, its timers).

#include <QCoreApplication>
#include <QElapsedTimer>

namespace olvo::wizard::test {

// Runs the event loop until the condition holds; false after the time-out.
template <typename Cond>
bool SpinUntil(Cond cond, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while, whatever comes.
inline void SpinFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

} // namespace olvo::wizard::test
