#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Reads a file for the text viewer in chunks, and once the reading has taken a while and a
// good amount is in, asks whether to go on: the first time a chunk is due after the
// deadline (2000 ms after the start) with at least 512 KB read, the question is asked
// (with the megabytes read so far). Yes reads the rest without further questions; No stops
// and leaves the front that was read. Before 512 KB the deadline moves on by 2000 ms.
class TTextLoader {
public:
    // Answers the question; true goes on.
    using Question = std::function<bool(double megabytes)>;
    // Milliseconds of a steady clock.
    using Clock = std::function<qint64()>;

    static constexpr qint64 kDeadlineMs = 2000;
    static constexpr qint64 kQuietBytes = 0x7FFFF;
    static constexpr qint64 kDefaultChunk = 256 * 1024;

    struct Result {
        QByteArray bytes;
        bool partial = false; // the user stopped the reading
        int error = 0;        // errno of a failed open or read; 0 on success
    };

    // Without a clock the steady clock of the process is used; without a question the
    // reading always goes on.
    explicit TTextLoader(Question question = {}, Clock clock = {});

    void SetChunkSize(qint64 bytes) { FChunk = qMax<qint64>(1, bytes); }

    // Reads the regular file at hostPath (links followed). Anything else than a regular file
    // is refused with EINVAL, so a FIFO or a device is never opened.
    Result Load(const QString& hostPath) const;
    // Reads an open device to its end.
    Result Load(QIODevice& device) const;

private:
    bool GoesOn(qint64 read, qint64& deadline, bool& asking) const;

    Question FQuestion;
    Clock FClock;
    qint64 FChunk = kDefaultChunk;
};
