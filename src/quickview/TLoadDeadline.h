#pragma once

#include <QtGlobal>

#include <functional>

// The size question of a load that takes long. The deadline is 2000 ms after the start;
// the first time work is due after it with at least 512 KB done, the question is asked
// (with the megabytes done so far). Yes goes on without further questions; No stops. With
// less than 512 KB done the deadline moves on by 2000 ms. One deadline serves the whole
// load: reading the file and putting its text into the viewer.
class TLoadDeadline {
public:
    // Answers the question; true goes on.
    using Question = std::function<bool(double megabytes)>;
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kDeadlineMs = 2000;
    static constexpr qint64 kQuietBytes = 0x7FFFF;

    // Without a clock the steady clock of the process is used; without a question the work
    // always goes on.
    explicit TLoadDeadline(Question question = {}, Clock clock = {});

    // Whether to go on with the next piece of work, done bytes being in.
    bool GoesOn(qint64 done);

private:
    Question FQuestion;
    Clock FClock;
    qint64 FDeadline = 0;
    bool FAsking = false;
};
