#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace platform {

// The drive map's roots, copied on the user-interface thread, so that a worker thread can
// turn host paths into Windows paths (the map itself answers only on that thread). It does
// not follow later changes of the map.
class HostPathSnapshot {
public:
    // The roots of the lettered drives and the network shares of the process-wide map.
    // Call on the user-interface thread.
    static HostPathSnapshot fromDriveMap();

    // Adds a root: hostRoot (absolute, no trailing '/' except for "/") shown as windowsRoot
    // ("C:" or "\\SRV\SHARE").
    void addRoot(const QByteArray& hostRoot, const QString& windowsRoot);

    // The Windows path of an absolute host path under the longest matching root, its names
    // mapped as hostNameToWindows maps them; empty when no root holds it. A drive's root
    // itself reads "C:\", a share's "\\SRV\SHARE".
    QString toWindows(const QByteArray& hostPath) const;

private:
    std::vector<std::pair<QByteArray, QString>> FRoots; // longest host root first
};

} // namespace platform
