#pragma once

#include "filelist/FileSort.h"
#include "filelist/TDirView.h"
#include "platform/Locale.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

// Waits until spy has seen count signals; false after 20 s without them.
inline bool waitForSignals(QSignalSpy& spy, int count = 1) {
    while (spy.count() < count) {
        if (!spy.wait(20000))
            return false;
    }
    return true;
}

inline QStringList itemNames(const TDirView& view) {
    QStringList names;
    for (int i = 0; i < view.Count(); ++i)
        names << view.Item(i).Name;
    return names;
}

// The list's own invariants: counts and 64-bit totals match the items, the ".." entry is
// never selected, and once loaded the items stand in the order of the sort settings.
inline void checkInvariants(const TDirView& view) {
    quint64 total = 0;
    quint64 selected = 0;
    int selCount = 0;
    int files = 0;
    int dirs = 0;
    std::vector<TFileRec> copy;
    for (int i = 0; i < view.Count(); ++i) {
        const TFileRec& rec = view.Item(i);
        copy.push_back(rec);
        const quint64 size = rec.SizeKnown() ? quint64(rec.Size) : 0;
        total += size;
        if (rec.Selected) {
            QVERIFY2(!rec.IsParentEntry, "the parent entry is selected");
            ++selCount;
            selected += size;
        }
        if (rec.IsParentEntry)
            continue;
        ++(rec.IsDirectory ? dirs : files);
    }
    QCOMPARE(view.TotalSize(), total);
    QCOMPARE(view.SelectedSize(), selected);
    QCOMPARE(view.SelCount(), selCount);
    QCOMPARE(view.FileCount(), files);
    QCOMPARE(view.DirCount(), dirs);
    if (view.Loading() || !view.PathValid())
        return;
    const TSortSpec spec{view.SortColumn(), view.SortAscending(), view.DirsOnTop(),
                         view.SortByExtension(), view.SortDirTime()};
    const std::vector<quint32> order =
        SortOrder(copy, spec, MakeListCollator(platform::formatLocale()));
    for (size_t i = 0; i < order.size(); ++i)
        QCOMPARE(order[i], quint32(i));
}
