/*
 * Table-driven checks of TFileFilter. Each row starts from a default TFilterCriteria and applies a
 * Tweak lambda to change a few fields. It then builds the filter with Make from an empty mask and
 * asks Accepts about one file, file.dat, with the row's attributes, size and time. The rows cover
 * the attribute selectors, the compression flag passed to Make, the size bounds and the date and
 * time bounds, including how sizes and dates outside the representable range are counted. A
 * separate test shows that the mask given to Make also takes part in Accepts.
 */
#include "filelist/TFileFilter.h"
#include "platform/FileAttributes.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace platform;

namespace {

// 3 × 1024³ bytes, above 2147483647, so it exercises the rule that larger sizes count as that
// maximum.
constexpr qint64 k3GB = 3221225472;

// Hour defaults to noon, so dated rows sit well away from midnight on their day.
FileTime localTime(int year, int month, int day, int hour = 12, int minute = 0) {
    return fileTimeFromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// DOS date packing: years since 1980 from bit 9 up, month in bits 5–8, day in bits 0–4. For
// example, 1990-01-01 gives (10<<9)|(1<<5)|1 = 5153.
quint16 dosDate(int year, int month, int day) {
    return quint16(((year - 1980) << 9) | (month << 5) | day);
}

// DOS time packing: hour from bit 11 up, minute in bits 5–10, seconds left at zero. For example,
// 23:00 gives 23<<11 = 47104.
quint16 dosTime(int hour, int minute) {
    return quint16((hour << 11) | (minute << 5));
}

// A change to the default criteria, applied by name in the table.
using Tweak = std::function<void(TFilterCriteria&)>;

} // namespace

// Registers Tweak with the meta-type system so addColumn and QFETCH can carry a lambda through the
// data table.
Q_DECLARE_METATYPE(Tweak)

class TestFileFilter : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void accepts_data() {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<bool>("withCompression");
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<FileTime>("time");
        QTest::addColumn<bool>("expected");

        // Leaves every default in place.
        const Tweak none = [](TFilterCriteria&) {};
        const quint32 archive = FileAttributeArchive;
        // Lies inside the 1980–2099 span the default rows talk about.
        const FileTime now = localTime(2024, 5, 1);

        // Defaults hide nothing: not a huge file, not one dated before 1980 or after 2099.
        QTest::newRow("defaults, 3 GB") << none << false << archive << k3GB << now << true;
        QTest::newRow("defaults, after 2099")
            << none << false << archive << qint64(1) << localTime(2150, 1, 1) << true;
        QTest::newRow("defaults, before 1980")
            << none << false << archive << qint64(1) << localTime(1970, 1, 1) << true;
        // A zero FileTime, meaning no time, still passes the defaults.
        QTest::newRow("defaults, no time")
            << none << false << archive << qint64(1) << FileTime(0) << true;

        const Tweak hiddenYes = [](TFilterCriteria& c) { c.SelHidden = SelYes; };
        QTest::newRow("hidden required, present")
            << hiddenYes << false << quint32(archive | FileAttributeHidden) << qint64(1) << now
            << true;
        QTest::newRow("hidden required, absent")
            << hiddenYes << false << archive << qint64(1) << now << false;
        const Tweak archiveYesSystemNo = [](TFilterCriteria& c) {
            c.SelArchive = SelYes;
            c.SelSysFile = SelNo;
        };
        QTest::newRow("archive yes, system no: system file")
            << archiveYesSystemNo << false << quint32(archive | FileAttributeSystem) << qint64(1)
            << now << false;
        QTest::newRow("archive yes, system no: archive file")
            << archiveYesSystemNo << false << archive << qint64(1) << now << true;
        const Tweak readOnlyNo = [](TFilterCriteria& c) { c.SelReadOnly = SelNo; };
        QTest::newRow("read-only excluded")
            << readOnlyNo << false << quint32(archive | FileAttributeReadOnly) << qint64(1) << now
            << false;
        const Tweak compressedYes = [](TFilterCriteria& c) { c.SelCompressed = SelYes; };
        // With withCompression false, the compressed selector has no effect; the next two rows
        // show that it only applies when Make is told the drive supports compression.
        QTest::newRow("compressed ignored where the drive has none")
            << compressedYes << false << archive << qint64(1) << now << true;
        QTest::newRow("compressed required, absent")
            << compressedYes << true << archive << qint64(1) << now << false;
        QTest::newRow("compressed required, present")
            << compressedYes << true << quint32(archive | FileAttributeCompressed) << qint64(1)
            << now << true;

        // Sizes beyond 2147483647 count as 2147483647.
        const Tweak fromOne = [](TFilterCriteria& c) { c.SelFileSizeFrom = 1; };
        QTest::newRow("3 GB, upper limit at maximum")
            << fromOne << false << archive << k3GB << now << true;
        // One below the maximum: the 3 GB file, counted as 2147483647, lands above this limit. In
        // the row before, the upper bound stayed at the maximum, so the same file passed.
        const Tweak toBelowMax = [](TFilterCriteria& c) { c.SelFileSizeTo = 2147483646; };
        QTest::newRow("3 GB, upper limit below maximum")
            << toBelowMax << false << archive << k3GB << now << false;
        const Tweak upTo1000 = [](TFilterCriteria& c) { c.SelFileSizeTo = 1000; };
        QTest::newRow("at upper limit")
            << upTo1000 << false << archive << qint64(1000) << now << true;
        QTest::newRow("above upper limit")
            << upTo1000 << false << archive << qint64(1001) << now << false;
        QTest::newRow("below lower limit")
            << fromOne << false << archive << qint64(0) << now << false;

        // Only the end time changes. Once a bound differs from its default, a 2150 file is hidden,
        // and on 31 December 2099 the cut falls at 23:00.
        const Tweak until23h = [](TFilterCriteria& c) { c.SelFileTimeTo = dosTime(23, 0); };
        QTest::newRow("changed bounds hide after 2099")
            << until23h << false << archive << qint64(1) << localTime(2150, 1, 1) << false;
        QTest::newRow("changed bounds, last day before the hour")
            << until23h << false << archive << qint64(1) << localTime(2099, 12, 31, 22, 59) << true;
        QTest::newRow("changed bounds, last day after the hour")
            << until23h << false << archive << qint64(1) << localTime(2099, 12, 31, 23, 1) << false;
        // A 1970 file is counted as 1980, which is still below this 1990 lower bound, so it is
        // rejected.
        const Tweak from1990 = [](TFilterCriteria& c) { c.SelFileDateFrom = dosDate(1990, 1, 1); };
        QTest::newRow("before 1980 counts as 1980, below 1990")
            << from1990 << false << archive << qint64(1) << localTime(1970, 6, 1) << false;
        QTest::newRow("from 1990, a file of 1995")
            << from1990 << false << archive << qint64(1) << localTime(1995, 6, 1) << true;
        // With the upper date at 1 January 1980, a 1970 file counted as that day passes, while a
        // 1985 file does not.
        const Tweak only1980 = [](TFilterCriteria& c) { c.SelFileDateTo = dosDate(1980, 1, 1); };
        QTest::newRow("before 1980 counts as 1 January 1980")
            << only1980 << false << archive << qint64(1) << localTime(1970, 6, 1) << true;
        QTest::newRow("only 1 January 1980, a file of 1985")
            << only1980 << false << archive << qint64(1) << localTime(1985, 6, 1) << false;
    }
    void accepts() {
        QFETCH(Tweak, tweak);
        QFETCH(bool, withCompression);
        QFETCH(quint32, attributes);
        QFETCH(qint64, size);
        QFETCH(FileTime, time);
        QFETCH(bool, expected);
        TFilterCriteria criteria;
        tweak(criteria);
        const TFileFilter filter = TFileFilter::Make(QString(), criteria, withCompression);
        // One Accepts call per row; the name file.dat matters only through the mask, which is
        // empty here.
        QCOMPARE(filter.Accepts(QStringLiteral("file.dat"), attributes, size, time), expected);
    }

    void maskIsPartOfTheFilter() {
        const TFileFilter filter = TFileFilter::Make(QStringLiteral("*.txt"), {}, false);
        // Attributes 0, size 1 and time 0 pass the default criteria, so only the mask decides.
        // *.txt matches a.TXT, showing that case does not affect the match.
        QVERIFY(filter.Accepts(QStringLiteral("a.TXT"), 0, 1, 0));
        QVERIFY(!filter.Accepts(QStringLiteral("a.doc"), 0, 1, 0));
    }
};

QTEST_GUILESS_MAIN(TestFileFilter)
#include "tst_filefilter.moc"
