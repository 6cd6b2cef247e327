#pragma once

#include "platform/WinPath.h"

#include <QByteArray>
#include <QList>
#include <QMimeData>

// Files as they travel between this program and others, by drag and drop and through the
// clipboard: a "text/uri-list" of file URLs built from the host bytes (percent-encoded, so
// that names which are no valid UTF-8 travel unchanged), with the desktops' markers that
// tell cut from copied files ("x-special/gnome-copied-files" of GNOME, Xfce and others,
// "application/x-kde-cutselection" of KDE).

// For a drag: the files alone.
QMimeData* MakeFileDragData(const QList<QByteArray>& hostPaths);

// The data of a drag this program starts: the files, and what only a drop target in this
// same process reads (the data object itself is handed to it): the identity of each dragged
// entry as it was when the drag began, so that a move names exactly those entries, and
// whether the drag was started with the right mouse button (the drop then offers its menu;
// the drop event no longer carries that button once it is released), and which control
// started it (only compared, never used).
class TFileDragData : public QMimeData {
public:
    TFileDragData(const QList<QByteArray>& hostPaths,
                  const QList<platform::FileIdentity>& identities, bool rightButton,
                  const QObject* source);
    const QList<QByteArray>& HostPaths() const { return FHostPaths; }
    const QList<platform::FileIdentity>& Identities() const { return FIdentities; }
    bool RightButton() const { return FRightButton; }
    const QObject* Source() const { return FSource; }

private:
    QList<QByteArray> FHostPaths;
    QList<platform::FileIdentity> FIdentities;
    bool FRightButton;
    const QObject* FSource;
};

// The identities a drag of this process remembered, one per host path of the data; empty
// for data from elsewhere or when the paths are not the ones the drag began with.
QList<platform::FileIdentity> DraggedIdentities(const QMimeData* data);
// The control that started the drag of this process the data belongs to; nullptr for data
// from elsewhere.
const QObject* DragSourceOf(const QMimeData* data);
// Whether the data is of a drag this process started with the right mouse button.
bool DraggedWithRightButton(const QMimeData* data);
// For the clipboard: the files and whether they were cut (a paste moves them) or copied.
QMimeData* MakeFileClipboardData(const QList<QByteArray>& hostPaths, bool cut);

// The local files the data carries, as host paths; empty when it carries none, or anything
// but local files.
QList<QByteArray> DroppedHostPaths(const QMimeData* data);
// Whether the data says its files were cut: either desktop's marker.
bool IsCutData(const QMimeData* data);
