#include "shell/TDirHistory.h"

#include <QSet>
#include <QTest>

// The directory history of a file window without its box: the order of the entries, the
// index, walking back and forward, the drop-downs and the stored part.
class TestDirHistory : public QObject {
    Q_OBJECT

    // Names a user may give folders: dots, a trailing dot, reserved characters as the name
    // mapping shows them, an emoji, a byte-order mark, a line feed, a byte that is not UTF-8.
    static QStringList hostileDirs() {
        return {QStringLiteral("C:\\..."),
                QStringLiteral("C:\\a."),
                QString::fromUtf8("C:\\a\xEF\x80\xBF"
                                  "b"),
                QString::fromUtf8("C:\\\xF0\x9F\x93\x81"),
                QString::fromUtf8("C:\\\xEF\xBB\xBF"
                                  "bom"),
                QStringLiteral("C:\\line\nfeed"),
                QStringLiteral("C:\\bad") + QChar(0xDCFF)};
    }

    // The history's own invariants after every step.
    static void checkInvariants(const TDirHistory& h) {
        QVERIFY(h.Index() >= -1 && h.Index() < h.Count());
        QCOMPARE(h.Index() == -1, h.Count() == 0);
        QCOMPARE(QSet<QString>(h.Items().begin(), h.Items().end()).size(), h.Count());
        QVERIFY(h.BackList().size() <= TDirHistory::kDropDownEntries);
        QVERIFY(h.ForwardList().size() <= TDirHistory::kDropDownEntries);
    }

    static TDirHistory visited(const QStringList& paths) {
        TDirHistory h;
        for (const QString& path : paths)
            h.Add(path);
        return h;
    }

    // Goes to an index as the back and forward commands do: every path opens.
    static void go(TDirHistory& h, int index) {
        QVERIFY(h.Go(index, [&](const QString& path) {
            h.Add(path);
            return true;
        }));
    }

private slots:
    void newestFirstWithoutDuplicates_data() {
        QTest::addColumn<QStringList>("visits");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("three") << QStringList{"A", "B", "C"} << QStringList{"C", "B", "A"};
        QTest::newRow("again") << QStringList{"A", "B", "A"} << QStringList{"A", "B"};
        QTest::newRow("same twice") << QStringList{"A", "A", "B"} << QStringList{"B", "A"};
        QTest::newRow("empty ignored") << QStringList{"A", "", "B"} << QStringList{"B", "A"};
        QTest::newRow("case counts")
            << QStringList{"C:\\x", "C:\\X"} << QStringList{"C:\\X", "C:\\x"};
        QTest::newRow("hostile") << hostileDirs() << [] {
            QStringList reversed = hostileDirs();
            std::reverse(reversed.begin(), reversed.end());
            return reversed;
        }();
    }
    void newestFirstWithoutDuplicates() {
        QFETCH(QStringList, visits);
        QFETCH(QStringList, items);
        const TDirHistory h = visited(visits);
        QCOMPARE(h.Items(), items);
        QCOMPARE(h.Index(), 0);
        QCOMPARE(h.Text(), items.first());
        checkInvariants(h);
    }

    // A, B, C, back twice, then D: D goes on top of the whole history.
    void openingAfterGoingBackKeepsTheOlderEntries() {
        TDirHistory h = visited({"A", "B", "C"});
        go(h, h.Index() + 1);
        go(h, h.Index() + 1);
        QCOMPARE(h.Index(), 2);
        QCOMPARE(h.Text(), QStringLiteral("A"));
        QCOMPARE(h.Items(), (QStringList{"C", "B", "A"}));
        h.Add("D");
        QCOMPARE(h.Items(), (QStringList{"D", "C", "B", "A"}));
        QCOMPARE(h.Index(), 0);
        checkInvariants(h);
    }

    // Back and forward only move the index.
    void backAndForwardDoNotReorder() {
        TDirHistory h = visited({"A", "B", "C"});
        QCOMPARE(h.BackTarget(), QStringLiteral("B"));
        QVERIFY(!h.CanGoForward());
        go(h, h.Index() + 1);
        QCOMPARE(h.Index(), 1);
        QCOMPARE(h.ForwardTarget(), QStringLiteral("C"));
        QCOMPARE(h.BackTarget(), QStringLiteral("A"));
        go(h, h.Index() - 1);
        QCOMPARE(h.Index(), 0);
        QCOMPARE(h.Text(), QStringLiteral("C"));
        QCOMPARE(h.Items(), (QStringList{"C", "B", "A"}));
        checkInvariants(h);
    }

    // Opening a newer entry by other means (the tree) moves the index up to it.
    void openingANewerEntryMovesTheIndex() {
        TDirHistory h = visited({"A", "B", "C"});
        go(h, 2);
        h.Add("B");
        QCOMPARE(h.Index(), 1);
        QCOMPARE(h.Items(), (QStringList{"C", "B", "A"}));
        // An older entry opened again goes to the top.
        h.Add("A");
        QCOMPARE(h.Items(), (QStringList{"A", "C", "B"}));
        QCOMPARE(h.Index(), 0);
        checkInvariants(h);
    }

    void noTargetAtTheEnds() {
        TDirHistory empty;
        QVERIFY(!empty.CanGoBack());
        QVERIFY(!empty.CanGoForward());
        QVERIFY(empty.BackTarget().isEmpty());
        QVERIFY(!empty.Go(0, [](const QString&) { return true; }));
        TDirHistory one = visited({"A"});
        QVERIFY(!one.CanGoBack());
        QVERIFY(!one.CanGoForward());
        checkInvariants(one);
    }

    // A vanished entry is dropped and the one now at its place tried; the navigation flag
    // is set while an entry opens and cleared after.
    void aMissingEntryIsDroppedAndTheNextTried_data() {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("index");
        QTest::newRow("next older")
            << QStringList{"C"} << "B" << QStringList{"E", "D", "B", "A"} << 2;
        QTest::newRow("two missing")
            << QStringList{"C", "B"} << "A" << QStringList{"E", "D", "A"} << 2;
        QTest::newRow("the last one")
            << QStringList{"C", "B", "A"} << "D" << QStringList{"E", "D"} << 1;
        QTest::newRow("all") << QStringList{"A", "B", "C", "D", "E"} << "" << QStringList{} << -1;
    }
    void aMissingEntryIsDroppedAndTheNextTried() {
        QFETCH(QStringList, missing);
        QFETCH(QString, opened);
        QFETCH(QStringList, items);
        QFETCH(int, index);
        TDirHistory h = visited({"A", "B", "C", "D", "E"});
        QString got;
        const bool ok = h.Go(2, [&](const QString& path) {
            [&] { QVERIFY(h.Navigating()); }();
            if (missing.contains(path))
                return false;
            got = path;
            h.Add(path);
            return true;
        });
        QCOMPARE(ok, !opened.isEmpty());
        QCOMPARE(got, opened);
        QCOMPARE(h.Items(), items);
        QCOMPARE(h.Index(), index);
        QVERIFY(!h.Navigating());
        checkInvariants(h);
    }

    // The drop-downs list at most fifteen entries each: back from the one after the index,
    // forward from the top.
    void dropDownsListFifteenEntries() {
        QStringList visits;
        for (int i = 0; i < 40; ++i)
            visits << QStringLiteral("C:\\D%1").arg(i);
        TDirHistory h = visited(visits);
        QCOMPARE(h.BackList().size(), 15);
        QCOMPARE(h.BackList().first(), QStringLiteral("C:\\D38"));
        QVERIFY(h.ForwardList().isEmpty());
        go(h, 20);
        QCOMPARE(h.BackListStart(), 21);
        QCOMPARE(h.BackList().first(), h.Items().at(21));
        QCOMPARE(h.ForwardList(), h.Items().mid(0, 15));
        go(h, 36);
        QCOMPARE(h.BackList(), h.Items().mid(37));
        checkInvariants(h);
    }

    // What is stored is the box's drop-down count of the newest entries; restoring takes
    // them back with the newest current.
    void storedAndRestored() {
        QStringList visits = hostileDirs();
        for (int i = 0; i < 30; ++i)
            visits << QStringLiteral("C:\\D%1").arg(i);
        TDirHistory h = visited(visits);
        const QStringList stored = h.Stored();
        QCOMPARE(stored.size(), TDirHistory::kStoredEntries);
        QCOMPARE(stored.first(), QStringLiteral("C:\\D29"));
        TDirHistory back;
        back.Restore(QStringList{""} + stored + QStringList{stored.first()});
        QCOMPARE(back.Items(), stored);
        QCOMPARE(back.Index(), 0);
        QCOMPARE(back.Text(), stored.first());
        checkInvariants(back);
        TDirHistory few;
        few.Restore(hostileDirs());
        QCOMPARE(few.Stored(), hostileDirs());
    }
};

QTEST_GUILESS_MAIN(TestDirHistory)
#include "tst_dirhistory.moc"
