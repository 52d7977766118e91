#pragma once
// Waits on the real clock for what a test started in another process: true as soon as pred holds,
// false when ms pass first. The caps are generous; only a broken run reaches them.
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace lvtest {

inline bool waitFor(const std::function<bool()>& pred, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (pred()) return true;
        QThread::msleep(20);
    }
    return pred();
}

}  // namespace lvtest
