#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// The items the clipboard holds as cut: the tree and the file lists show them ghosted until
// they are pasted, the clipboard is cleared or another program takes it. One set for the
// process, fed by whoever watches the clipboard; paths are Windows paths, compared without
// regard to case as the program compares paths.
class TCutMarks : public QObject {
    Q_OBJECT

public:
    static TCutMarks& Instance();

    // The cut items now; an empty list clears the marks.
    void SetPaths(const QStringList& windowsPaths);
    bool IsEmpty() const { return FPaths.isEmpty(); }
    bool Contains(const QString& windowsPath) const;

signals:
    // The marks changed: the views draw their items again.
    void Changed();

private:
    QSet<QString> FPaths; // case-folded
};
