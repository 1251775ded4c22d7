#include "tests/support/qt/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace ardo {

namespace {

constexpr int kPollMs = 5;

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    if (condition()) return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    bool met = false;
    // A single-shot timer started again after each look: a condition that runs an event
    // loop of its own (a script's result, say) is never asked again while it is running.
    QTimer poll;
    poll.setSingleShot(true);
    poll.setInterval(kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Objects handed to deleteLater go as they would between two passes of qWaitFor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        met = condition();
        if (met || deadline.hasExpired()) {
            loop.quit();
        } else {
            poll.start();
        }
    });
    poll.start();
    loop.exec();
    return met;
}

void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace ardo
