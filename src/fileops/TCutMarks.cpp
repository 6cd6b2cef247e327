/*
 * Keeps the process-wide set of cut paths as case-folded keys, and signals only when a new list
 * really changes the set.
 */
#include "fileops/TCutMarks.h"

namespace {

QString Key(const QString& windowsPath) {
    QString key = windowsPath.toCaseFolded();
    // "C:\Dir\" and "C:\Dir" are one folder; a drive's root keeps its backslash.
    if (key.size() > 3 && key.endsWith(u'\\'))
        key.chop(1);
    return key;
}

} // namespace

TCutMarks& TCutMarks::Instance() {
    static TCutMarks marks;
    return marks;
}

void TCutMarks::SetPaths(const QStringList& windowsPaths) {
    QSet<QString> paths;
    for (const QString& path : windowsPaths)
        paths.insert(Key(path));
    // An unchanged set emits nothing, so repeated reports of the same clipboard don't make the
    // views redraw.
    if (paths == FPaths)
        return;
    FPaths = std::move(paths);
    emit Changed();
}

bool TCutMarks::Contains(const QString& windowsPath) const {
    // With nothing marked, the answer comes before any case folding.
    return !FPaths.isEmpty() && FPaths.contains(Key(windowsPath));
}
