#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QString>

// An animated cursor (".ANI"): the RIFF "ACON" file held in memory, its animation header,
// frames, rate and sequence lists, title and artist, and the animation as a model a timer
// drives: Tick() advances the counter and says whether another frame is now shown. No
// widget, no timer: the picture view owns the timer (TimerInterval()) and draws
// CurrentImage(). Not shared between threads.
class TOxAniCursor {
public:
    // Reads data; false with Error() set ("Ungültiges Grafikformat (*.ANI, *.CUR)") when
    // the file is not a well-formed animated cursor. A cursor without frames reads, and is
    // Empty(). On success frame 0 is current.
    bool Load(QByteArrayView data);
    QString Error() const { return FError; }

    // The bytes as they were read, for saving them unchanged.
    QByteArray Data() const { return FData; }

    bool Empty() const { return FFrames.isEmpty(); }
    int FrameCount() const { return int(FFrames.size()); }
    int StepCount() const { return int(FSteps); }
    // The header's default rate in jiffies (1/60 s).
    quint32 DefaultRate() const { return FDefaultRate; }
    QList<quint32> Rates() const { return FRates; }
    QList<quint32> Sequence() const { return FSequence; }
    // From the first frame's icon directory entry (0 there means 256); 0 without frames.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    QString Title() const { return FTitle; }
    QString Artist() const { return FArtist; }

    // Shows frame n: ignored when n is not a frame. The picture is decoded when shown; a
    // frame whose image cannot be decoded shows as a null image.
    void ShowFrame(int n);
    int CurrentFrame() const { return FFrame; }
    int CurrentStep() const { return FStep; }
    QImage CurrentImage() const { return FImage; }
    // The current frame's decode error, empty when it decoded.
    QString FrameError() const { return FFrameError; }

    // The timer interval in milliseconds for this animation: the default rate x 20 ms, or
    // 60 ms when that is 0 or above 120 ms.
    int TimerInterval() const;
    // One timer tick: the counter grows by 4; once it reaches the current step's rate the
    // counter restarts, the step advances (back to 0 after the last) and the step's frame
    // (the sequence entry, else the next frame; 0 when beyond the frames) is shown. True
    // when that frame differs from the one shown before.
    bool Tick();

private:
    bool ParseChunks(qsizetype end);
    bool ParseChunk(const char* id, qsizetype pos, qint64 size);
    bool ReadHeader(qsizetype pos, qint64 size);
    bool ReadList(QList<quint32>& list, qsizetype pos, qint64 size);
    bool ReadFrames(qsizetype pos, qint64 size);
    bool ReadInfo(qsizetype pos, qint64 size);
    bool Fail();

    QByteArray FData;
    QString FError;
    bool FHeaderSeen = false;
    quint32 FFrameTotal = 0;
    quint32 FSteps = 0;
    quint32 FDefaultRate = 0;
    QList<qsizetype> FFrames; // offset of each "icon" chunk's size field
    QList<quint32> FRates;
    QList<quint32> FSequence;
    bool FHasSequence = false;
    int FWidth = 0;
    int FHeight = 0;
    QString FTitle = QStringLiteral("unbekannt");
    QString FArtist = QStringLiteral("unbekannt");
    int FFrame = 0;
    int FStep = 0;
    qint64 FTicks = 0;
    QImage FImage;
    QString FFrameError;
};
