/*
 * GoesOn checks a clock against a deadline set at construction. Once past the deadline with enough
 * work done, it asks the question a single time and then stops asking.
 */
#include "quickview/TLoadDeadline.h"

#include <QElapsedTimer>

namespace {

qint64 steadyMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

TLoadDeadline::TLoadDeadline(Question question, Clock clock)
    : FQuestion(std::move(question)), FClock(clock ? std::move(clock) : Clock(steadyMs)),
      FDeadline(FClock() + kDeadlineMs), FAsking(bool(FQuestion)) {}

bool TLoadDeadline::GoesOn(qint64 done) {
    if (!FAsking)
        return true;
    const qint64 now = FClock();
    if (now <= FDeadline)
        return true;
    if (done < kQuietBytes) {
        FDeadline = now + kDeadlineMs;
        return true;
    }
    // Cleared before asking, so a Yes answer is never followed by another question.
    FAsking = false;
    return FQuestion(double(done) / 1048576.0);
}
