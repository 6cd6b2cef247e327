/*
 * Builds ANI files from pieces in RIFF form: a header chunk, optional rate and sequence lists,
 * optional INFO text and a "fram" list of "icon" chunks, each holding a solid 2x2 frame. Each file
 * is given to TOxAniCursor::Load, and the cursor is queried only after Load succeeds. Frames are
 * identified by the colour of their top-left pixel. A load that fails leaves the cursor empty with
 * one fixed error text. Tick steps through the animation and reports whether the shown frame
 * changed.
 */
#include "PictureTestData.h"
#include "quickview/images/TOxAniCursor.h"

#include <QTest>

// The animated cursor: reading the RIFF file, its frames, lists and texts, refusing broken
// structure, and the animation's tick and timer rules.
class TstPicturesAni : public QObject {
    Q_OBJECT

private slots:
    void readsFramesAndTexts();
    void refusesBrokenStructure_data();
    void refusesBrokenStructure();
    void ticks_data();
    void ticks();
    void timerInterval_data();
    void timerInterval();
    void brokenFrameShowsNothing();
};

namespace {

// Each frame is a single colour, so the pixel read by shown() identifies which frame is current.
const QRgb kRed = qRgb(255, 0, 0), kGreen = qRgb(0, 255, 0), kBlue = qRgb(0, 0, 255);

// The frames appear in the list in the order given, and the cursor numbers them from 0 in that
// order.
QByteArray frames(const QList<QRgb>& colours) {
    QByteArray chunks;
    for (QRgb colour : colours)
        chunks += riffChunk("icon", solidFrame(colour));
    return riffList("fram", chunks);
}

// Three frames red, green, blue with the given lists (empty = none).
QByteArray threeFrames(quint32 rate, const QList<quint32>& rates = {},
                       const QList<quint32>& sequence = {}, quint32 steps = 3) {
    // The header declares three frames, steps animation steps and the default rate. The optional
    // rate and sequence lists follow it, before the frame list.
    QByteArray chunks = aniHeader(3, steps, rate);
    if (!rates.isEmpty())
        chunks += dwordList("rate", rates);
    if (!sequence.isEmpty())
        chunks += dwordList("seq ", sequence);
    return aniFile(chunks + frames({kRed, kGreen, kBlue}));
}

QRgb shown(const TOxAniCursor& cursor) {
    return cursor.CurrentImage().pixel(0, 0);
}

} // namespace

// Without an INFO list, title and artist default to "unbekannt". The size comes from the 2x2
// frames. ShowFrame with an index past the last frame changes nothing.
void TstPicturesAni::readsFramesAndTexts() {
    TOxAniCursor plain;
    QVERIFY(plain.Load(threeFrames(6)));
    QCOMPARE(plain.FrameCount(), 3);
    QCOMPARE(plain.StepCount(), 3);
    QCOMPARE(plain.Title(), QStringLiteral("unbekannt"));
    QCOMPARE(plain.Artist(), QStringLiteral("unbekannt"));
    QCOMPARE(plain.Width(), 2);
    QCOMPARE(plain.Height(), 2);
    QCOMPARE(plain.CurrentFrame(), 0);
    QCOMPARE(shown(plain), kRed);
    plain.ShowFrame(2);
    QCOMPARE(shown(plain), kBlue);
    plain.ShowFrame(3); // not a frame: ignored
    QCOMPARE(plain.CurrentFrame(), 2);

    // The information list before the header: an odd-length title padded to even, other
    // contents passed four bytes at a time, and a CP1252 artist.
    const QByteArray info =
        riffList("INFO", riffChunk("INAM", QByteArray("Uhr\0\0", 5)) + '\0' + QByteArray("ISFT") +
                             riffChunk("IART", "M\xfcller"));
    // Data() must return the loaded bytes unchanged. The artist bytes are decoded as CP1252, so
    // 0xFC reads as 'ü'.
    const QByteArray file = aniFile(info + aniHeader(1, 1, 0) + frames({kGreen}));
    TOxAniCursor named;
    QVERIFY2(named.Load(file), qPrintable(named.Error()));
    QCOMPARE(named.Title(), QStringLiteral("Uhr"));
    QCOMPARE(named.Artist(), QStringLiteral("Müller"));
    QCOMPARE(named.Data(), file);
    QCOMPARE(shown(named), kGreen);

    // No frame list at all: read, but empty.
    TOxAniCursor empty;
    // A header that declares no frames and comes with no frame list still loads, but the cursor is
    // empty and shows a null image.
    QVERIFY(empty.Load(aniFile(aniHeader(0, 0, 0))));
    QVERIFY(empty.Empty());
    QVERIFY(empty.CurrentImage().isNull());
}

// Each row breaks exactly one rule in an otherwise readable file: the RIFF or ACON tag, a size
// reaching past its data, a rate or sequence list whose length differs from the step count, a
// frame list of the wrong type or too short, or a non-INFO list before the header.
void TstPicturesAni::refusesBrokenStructure_data() {
    QTest::addColumn<QByteArray>("data");
    const QByteArray good = threeFrames(6);
    QTest::newRow("not RIFF") << QByteArray("RIFX") + good.mid(4);
    QTest::newRow("not ACON") << good.left(8) + "AVI " + good.mid(12);
    QTest::newRow("RIFF size beyond the file")
        << good.left(4) + le32(good.size() + 1) + good.mid(8);
    QTest::newRow("too short for the header") << good.left(10);
    QTest::newRow("header of 35 bytes")
        << aniFile(riffChunk("anih", QByteArray(35, '\0')) + frames({kRed}));
    QTest::newRow("rate entries differ from the steps") << threeFrames(6, {1, 2});
    QTest::newRow("sequence entries differ from the steps") << threeFrames(6, {}, {0, 1, 2, 0});
    QTest::newRow("frame list shorter than the header's count")
        << aniFile(aniHeader(3, 3, 6) + frames({kRed, kGreen}));
    QTest::newRow("frame list of another type")
        << aniFile(aniHeader(1, 1, 6) + riffList("INFO", riffChunk("icon", solidFrame(kRed))));
    QTest::newRow("frame not an icon chunk")
        << aniFile(aniHeader(1, 1, 6) + riffList("fram", riffChunk("icoN", solidFrame(kRed))));
    QTest::newRow("list before the header not INFO")
        << aniFile(frames({kRed}) + aniHeader(1, 1, 6));
    QTest::newRow("chunk size beyond the data")
        << aniFile(aniHeader(1, 1, 6) + "junk" + le32(1000) + "abc");
    QByteArray longText = riffList("INFO", riffChunk("INAM", "abc"));
    // In a RIFF list, bytes 16 to 19 hold the size field of the first inner chunk ("LIST", size,
    // "INFO", "INAM"). Writing 200 there makes the title reach past the list.
    longText.replace(16, 4, le32(200));
    QTest::newRow("title beyond its list")
        << aniFile(longText + aniHeader(1, 1, 6) + frames({kRed}));
    QByteArray bigIcon = aniFile(aniHeader(1, 1, 6) + frames({kRed}));
    // The four bytes after the "icon" tag are that chunk's size. Setting them to 100000 makes the
    // chunk reach past its list and the file.
    bigIcon.replace(bigIcon.indexOf("icon") + 4, 4, le32(100000));
    QTest::newRow("icon chunk beyond its list") << bigIcon;
}

void TstPicturesAni::refusesBrokenStructure() {
    QFETCH(QByteArray, data);
    TOxAniCursor cursor;
    QVERIFY(!cursor.Load(data));
    QCOMPARE(cursor.Error(), QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
    QVERIFY(cursor.Empty());
}

// Each row: the file's rates and sequence, and the frame shown after each tick (-1: the
// tick said nothing changed and the frame stayed).
void TstPicturesAni::ticks_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("rate 10 advances on the third tick")
        << threeFrames(10) << QList<int>{-1, -1, 1, -1, -1, 2, -1, -1, 0};
    QTest::newRow("rate 0 advances every tick") << threeFrames(0) << QList<int>{1, 2, 0, 1};
    // The rate list overrides the header's 99 step by step. Step 0 (rate 4) moves on after one
    // tick, step 1 (rate 8) after two, and step 2 (rate 1) after one.
    QTest::newRow("rate list per step") << threeFrames(99, {4, 8, 1}) << QList<int>{1, -1, 2, 0, 1};
    QTest::newRow("sequence, beyond the frames is frame 0")
        << threeFrames(4, {}, {0, 2, 7, 2}, 4) << QList<int>{2, 0, 2, 0};
    QTest::newRow("sequence repeating a frame reports no change")
        << threeFrames(4, {}, {1, 1, 2}) << QList<int>{1, 2, 1, -1};
}

void TstPicturesAni::ticks() {
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, frames);
    TOxAniCursor cursor;
    QVERIFY2(cursor.Load(data), qPrintable(cursor.Error()));
    const QList<QRgb> colours{kRed, kGreen, kBlue};
    // Each tick's result is checked three ways: the changed flag, the frame (unchanged after a
    // tick that reports no change) and the colour actually shown.
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const int before = cursor.CurrentFrame();
        const bool changed = cursor.Tick();
        QCOMPARE(changed, frames[i] >= 0);
        QCOMPARE(cursor.CurrentFrame(), frames[i] >= 0 ? frames[i] : before);
        QCOMPARE(shown(cursor), colours[cursor.CurrentFrame()]);
    }
}

// With the header's rate as the only input, 1 and 6 give 20 and 120. The rates 0, 7 and 0xFFFFFFFF
// all give 60.
void TstPicturesAni::timerInterval_data() {
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<int>("interval");
    QTest::newRow("0 jiffies") << 0u << 60;
    QTest::newRow("1 jiffy") << 1u << 20;
    QTest::newRow("6 jiffies") << 6u << 120;
    QTest::newRow("7 jiffies") << 7u << 60;
    QTest::newRow("huge") << 0xFFFFFFFFu << 60;
}

void TstPicturesAni::timerInterval() {
    QFETCH(quint32, rate);
    QFETCH(int, interval);
    TOxAniCursor cursor;
    QVERIFY(cursor.Load(threeFrames(rate)));
    QCOMPARE(cursor.TimerInterval(), interval);
}

// A frame whose image is broken reads (the structure is sound) and shows as nothing.
void TstPicturesAni::brokenFrameShowsNothing() {
    QByteArray broken = solidFrame(kRed);
    // The truncated bytes go through riffChunk, so every RIFF size still matches and Load
    // succeeds. The damage appears only when this frame is decoded.
    broken.truncate(broken.size() - 10);
    const QByteArray file =
        aniFile(aniHeader(2, 2, 0) +
                riffList("fram", riffChunk("icon", solidFrame(kBlue)) + riffChunk("icon", broken)));
    TOxAniCursor cursor;
    QVERIFY(cursor.Load(file));
    QCOMPARE(shown(cursor), kBlue);
    // With rate 0 every tick advances, so the first tick reaches the broken frame. The cursor
    // shows a null image and reports the error through FrameError, not Error.
    QVERIFY(cursor.Tick());
    QCOMPARE(cursor.CurrentFrame(), 1);
    QVERIFY(cursor.CurrentImage().isNull());
    QCOMPARE(cursor.FrameError(), QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
}

QTEST_GUILESS_MAIN(TstPicturesAni)
#include "tst_picturesani.moc"
