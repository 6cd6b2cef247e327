#pragma once

#include "quickview/TLoadDeadline.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Reads a file for the text viewer in chunks, asking its deadline (TLoadDeadline) before
// each further chunk whether to go on; when not, the front read so far is the result.
class TTextLoader {
public:
    static constexpr qint64 kDefaultChunk = 256 * 1024;

    struct Result {
        QByteArray bytes;
        bool partial = false; // the user stopped the reading
        int error = 0;        // errno of a failed open or read; 0 on success
    };

    void SetChunkSize(qint64 bytes) { FChunk = qMax<qint64>(1, bytes); }

    // Reads the regular file at hostPath (links followed). Anything else than a regular file
    // is refused with EINVAL, so a FIFO or a device is never opened.
    Result Load(const QString& hostPath, TLoadDeadline& deadline) const;
    // Reads an open device to its end.
    Result Load(QIODevice& device, TLoadDeadline& deadline) const;

private:
    qint64 FChunk = kDefaultChunk;
};
