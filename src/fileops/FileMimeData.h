#pragma once

#include <QByteArray>
#include <QList>

class QMimeData;

// Files as they travel between this program and others, by drag and drop and through the
// clipboard: a "text/uri-list" of file URLs built from the host bytes (percent-encoded, so
// that names which are no valid UTF-8 travel unchanged), with the desktops' markers that
// tell cut from copied files ("x-special/gnome-copied-files" of GNOME, Xfce and others,
// "application/x-kde-cutselection" of KDE).

// For a drag: the files alone.
QMimeData* MakeFileDragData(const QList<QByteArray>& hostPaths);
// For the clipboard: the files and whether they were cut (a paste moves them) or copied.
QMimeData* MakeFileClipboardData(const QList<QByteArray>& hostPaths, bool cut);

// The local files the data carries, as host paths; empty when it carries none, or anything
// but local files.
QList<QByteArray> DroppedHostPaths(const QMimeData* data);
// Whether the data says its files were cut: either desktop's marker.
bool IsCutData(const QMimeData* data);
