/*
 * Checks the list ordering in FileSort. SortOrder returns an index permutation of records for a
 * TSortSpec and a collator, CompareRecords compares two records directly, and SortRefOf with
 * MergeSortedRuns merges runs that were sorted separately. The tests use a fixed sample of nine
 * records: the parent entry "..", three directories (two with undetermined size -1), and files
 * with mixed case, an umlaut and a 3 GB size. They compare the resulting names with expected
 * lists. They also require that one-by-one insertion with CompareRecords and the merge of runs
 * give the same order as the full sort, and that names differing only in case get a fixed order.
 */
#include "filelist/FileSort.h"
#include "platform/FileAttributes.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace platform;

namespace {

// Builds a finished record: DisplayName equals Name, ".." marks the parent entry, directories get
// the directory attribute added and no extension, and DetailsPending is cleared.
TFileRec rec(const QString& name, bool directory, qint64 size, FileTime time, quint32 attributes,
             const QString& typeName) {
    TFileRec r;
    r.Name = r.DisplayName = name;
    r.IsDirectory = directory;
    r.IsParentEntry = name == QLatin1String("..");
    r.Size = size;
    r.LastWriteTime = time;
    r.Attributes = attributes | (directory ? quint32(FileAttributeDirectory) : 0u);
    r.Ext = directory ? QString() : ExtensionOf(name);
    r.TypeName = typeName;
    r.DetailsPending = false;
    return r;
}

// One directory's worth of items, in the scrambled order a file system may give them.
std::vector<TFileRec> sample() {
    // German type names; the order rows sort with a German collator.
    const QString folder = QStringLiteral("Dateiordner");
    const QString text = QStringLiteral("Textdatei");
    return {
        rec(QStringLiteral("b.txt"), false, 10, 50, FileAttributeArchive, text),
        rec(QStringLiteral("Beta"), true, -1, 200, 0, folder),
        rec(QStringLiteral("zeta"), false, 0, 90, FileAttributeArchive, QStringLiteral("Datei")),
        rec(QStringLiteral(".."), true, -1, 0, 0, QStringLiteral("Übergeordneter Dateiordner")),
        rec(QStringLiteral("A.TXT"), false, 10, 50, FileAttributeArchive | FileAttributeReadOnly,
            text),
        rec(QStringLiteral("Gamma"), true, 500, 100, FileAttributeHidden, folder),
        rec(QStringLiteral("c.doc"), false, 3221225472, 70, FileAttributeArchive,
            QStringLiteral("Word-Dokument")),
        rec(QStringLiteral("alpha"), true, -1, 100, 0, folder),
        rec(QStringLiteral("Ärger.txt"), false, 5, 50, FileAttributeArchive, text),
    };
}

} // namespace

class TestFileSort : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    // Records handed over in runs, each sorted by itself, merge into exactly the order a
    // stable sort of all of them gives, however the runs are cut (duplicates of every
    // record make ties that only the hand-over order decides).
    void mergedRunsGiveTheSortedOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<int>>("runSizes");
        // Every row's run sizes add up to 18: the 9 sample records, 8 copies without "..", and
        // ß.txt.
        QTest::newRow("name, one run") << int(scName) << true << QList<int>{18};
        QTest::newRow("name, two runs") << int(scName) << true << QList<int>{9, 9};
        QTest::newRow("size descending, odd runs")
            << int(scSize) << false << QList<int>{5, 1, 7, 5};
        QTest::newRow("date, empty runs") << int(scDate) << true << QList<int>{0, 10, 0, 8};
        // QList<int>(18, 1) means eighteen runs of one record each.
        QTest::newRow("attributes, one per run") << int(scAttributes) << false << QList<int>(18, 1);
    }
    void mergedRunsGiveTheSortedOrder() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QList<int>, runSizes);
        const QCollator collator = MakeListCollator(QLocale());
        // Fields in the order column, ascending, directories on top, by extension, directory time,
        // as order() fills them by name.
        const TSortSpec spec{column, ascending, false, false, false};
        std::vector<TFileRec> all = sample();
        const std::vector<TFileRec> copies = sample();
        // A second copy of every record except ".." gives each of them an exact twin, whose tie
        // only the hand-over order can decide.
        for (const TFileRec& r : copies) {
            if (!r.IsParentEntry)
                all.push_back(r);
        }
        // 9 sample records plus 8 copies.
        QCOMPARE(int(all.size()), 17);
        // An eighteenth record with an empty type name.
        all.push_back(rec(QStringLiteral("ß.txt"), false, 10, 50, FileAttributeArchive, {}));
        // Each run sorted by itself, in hand-over order.
        std::vector<TFileRec> handedOver;
        std::vector<TSortRef> refs;
        std::vector<size_t> runEnds;
        size_t next = 0;
        for (const int size : runSizes) {
            // Cuts the next size records; a run of size 0 is empty and adds no refs, but it still
            // records a run end.
            std::vector<TFileRec> run(all.begin() + qsizetype(next),
                                      all.begin() + qsizetype(next) + size);
            next += size_t(size);
            // Each run is appended in its own sorted order, so handedOver and refs stay aligned
            // index for index.
            for (const quint32 index : SortOrder(run, spec, collator)) {
                handedOver.push_back(run[index]);
                refs.push_back(SortRefOf(run[index], spec));
            }
            // Cumulative ends in refs; for example, runs {5, 1, 7, 5} give ends 5, 6, 13 and 18.
            runEnds.push_back(refs.size());
        }
        QCOMPARE(next, all.size());
        // The merge sees only refs and the spec, not the collator. Its indexes point into
        // handedOver and must match a full sort of handedOver.
        const std::vector<quint32> merged = MergeSortedRuns(refs, runEnds, spec);
        QCOMPARE(merged, SortOrder(handedOver, spec, collator));
    }

    void order_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("dirsOnTop");
        QTest::addColumn<bool>("byExtension");
        QTest::addColumn<bool>("dirTime");
        QTest::addColumn<QStringList>("expected");

        // Splits a space-separated list; UTF-8 keeps Ärger intact.
        const auto names = [](const char* list) { return QString::fromUtf8(list).split(u' '); };
        // Columns follow the row names: 0 name, 1 size, 2 type, 3 date, 4 attributes. ".." heads
        // every list.
        QTest::newRow("name") << 0 << true << false << false << false
                              << names(".. alpha Beta Gamma A.TXT Ärger.txt b.txt c.doc zeta");
        QTest::newRow("name descending: directories last, .. first")
            << 0 << false << false << false << false
            << names(".. zeta c.doc b.txt Ärger.txt A.TXT Gamma Beta alpha");
        QTest::newRow("name descending, directories on top")
            << 0 << false << true << false << false
            << names(".. Gamma Beta alpha zeta c.doc b.txt Ärger.txt A.TXT");
        QTest::newRow("unknown column sorts by name")
            << 7 << true << false << false << false
            << names(".. alpha Beta Gamma A.TXT Ärger.txt b.txt c.doc zeta");
        // Undetermined directory sizes count as 4294967295; equal sizes by name.
        QTest::newRow("size") << 1 << true << false << false << false
                              << names(".. Gamma alpha Beta zeta Ärger.txt A.TXT b.txt c.doc");
        // Directories come before files ascending and after them descending. Gamma (500) ranks
        // below alpha and Beta, whose -1 counts as the largest size; those two tie, so names
        // decide them in the sort's direction.
        QTest::newRow("size descending: directories below files")
            << 1 << false << false << false << false
            << names(".. c.doc b.txt A.TXT Ärger.txt zeta Beta alpha Gamma");
        // Without directory times, directories ignore their dates (alpha 100, Beta 200, Gamma 100)
        // and follow the name order. Files run 50, 50, 50, 70, 90, with the 50s sorted by name.
        QTest::newRow("date: directories by name")
            << 3 << true << false << false << false
            << names(".. alpha Beta Gamma A.TXT Ärger.txt b.txt c.doc zeta");
        QTest::newRow("date descending: equal times in descending name order")
            << 3 << false << false << false << false
            << names(".. zeta c.doc b.txt Ärger.txt A.TXT Gamma Beta alpha");
        // With directory times, alpha and Gamma (both 100) come first by name, then Beta (200).
        QTest::newRow("date with directory times")
            << 3 << true << false << false << true
            << names(".. alpha Gamma Beta A.TXT Ärger.txt b.txt c.doc zeta");
        // Files by type name: Datei (zeta), then Textdatei, then Word-Dokument (c.doc); within
        // Textdatei, by name.
        QTest::newRow("type: type name, extension, name")
            << 2 << true << false << false << false
            << names(".. alpha Beta Gamma zeta A.TXT Ärger.txt b.txt c.doc");
        // By extension: zeta, which has none, comes first, then doc, then the txt files by name.
        QTest::newRow("type by extension")
            << 2 << true << false << true << false
            << names(".. alpha Beta Gamma zeta c.doc A.TXT Ärger.txt b.txt");
        // A.TXT is the only file with read-only set. It follows the archive-only files ascending
        // and leads them descending, while equal attributes fall back to the name in the sort's
        // direction.
        QTest::newRow("attributes")
            << 4 << true << false << false << false
            << names(".. alpha Beta Gamma Ärger.txt b.txt c.doc zeta A.TXT");
        QTest::newRow("attributes descending, directories on top")
            << 4 << false << true << false << false
            << names(".. Gamma Beta alpha A.TXT zeta c.doc b.txt Ärger.txt");
    }
    void order() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(bool, dirsOnTop);
        QFETCH(bool, byExtension);
        QFETCH(bool, dirTime);
        QFETCH(QStringList, expected);

        std::vector<TFileRec> items = sample();
        const TSortSpec spec{column, ascending, dirsOnTop, byExtension, dirTime};
        // The expected lists need Ärger to sort between A.TXT and b.txt, as it does under this
        // collator.
        const QCollator collator = MakeListCollator(QLocale(QLocale::German, QLocale::Germany));
        QStringList actual;
        for (quint32 index : SortOrder(items, spec, collator))
            actual << items[index].Name;
        QCOMPARE(actual, expected);

        // An update places items one by one with the single comparison; the order must be
        // the same as the full sort's.
        if (!CanCompareRecords(spec))
            return;
        // upper_bound places each record after any it compares equal to, so the insertion must
        // reach the full sort's order using CompareRecords alone.
        std::vector<TFileRec> placed;
        for (const TFileRec& item : items) {
            const auto at = std::upper_bound(placed.begin(), placed.end(), item,
                                             [&](const TFileRec& a, const TFileRec& b) {
                                                 return CompareRecords(a, b, spec) < 0;
                                             });
            placed.insert(at, item);
        }
        QStringList placedNames;
        for (const TFileRec& item : placed)
            placedNames << item.Name;
        QCOMPARE(placedNames, expected);
    }

    // Names that differ only in case compare equal for the collator; the exact name decides,
    // so the order never depends on the order the file system gave.
    void caseTwinsHaveAFixedOrder() {
        const QCollator collator = MakeListCollator(QLocale(QLocale::German, QLocale::Germany));
        // Two names that differ only in case; the collator treats them as equal.
        std::vector<TFileRec> forward{rec(QStringLiteral("readme"), false, 1, 1, 0, {}),
                                      rec(QStringLiteral("README"), false, 1, 1, 0, {})};
        // The same pair in reverse order; the first result must not depend on it.
        std::vector<TFileRec> backward{forward[1], forward[0]};
        const auto first = [&](std::vector<TFileRec>& items) {
            // A default TSortSpec, which is the name sort shown in the order rows.
            return items[SortOrder(items, TSortSpec{}, collator).front()].Name;
        };
        QCOMPARE(first(forward), first(backward));
    }
};

QTEST_GUILESS_MAIN(TestFileSort)
#include "tst_filesort.moc"
