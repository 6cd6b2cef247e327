/*
 * Copies the drive map's lettered drives and network shares into pairs of host root and Windows
 * root, sorted longest host root first so that toWindows can take the first root that matches.
 * toWindows splits what follows a matched root at '/', drops empty and "." parts, maps each name
 * with hostNameToWindows and joins the names with backslashes.
 */
#include "platform/HostPathSnapshot.h"

#include "platform/DriveMap.h"
#include "platform/NameMapping.h"

#include <QStringList>

#include <algorithm>

namespace platform {

HostPathSnapshot HostPathSnapshot::fromDriveMap() {
    HostPathSnapshot snapshot;
    const DriveMap& map = DriveMap::instance();
    for (const QChar letter : map.letters()) {
        const QByteArray root = map.hostRoot(letter);
        if (!root.isEmpty())
            snapshot.addRoot(root, QString(letter) + u':');
    }
    for (const NetworkShare& share : map.networkShares())
        snapshot.addRoot(share.hostDir, share.uncName);
    return snapshot;
}

void HostPathSnapshot::addRoot(const QByteArray& hostRoot, const QString& windowsRoot) {
    QByteArray root = hostRoot;
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    FRoots.emplace_back(root, windowsRoot);
    // Re-sorting after each add keeps the longest-first order, and the stable sort keeps roots of
    // equal length in the order they were added.
    std::stable_sort(FRoots.begin(), FRoots.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

QString HostPathSnapshot::toWindows(const QByteArray& hostPath) const {
    for (const auto& [root, windowsRoot] : FRoots) {
        QByteArray rest;
        if (root == "/") {
            if (!hostPath.startsWith('/'))
                continue;
            rest = hostPath.mid(1);
        } else if (hostPath == root) {
            rest.clear();
        } else if (hostPath.startsWith(root + '/')) {
            rest = hostPath.mid(root.size() + 1);
        } else {
            continue;
        }
        QStringList names;
        for (const QByteArray& part : rest.split('/')) {
            if (!part.isEmpty() && part != ".")
                names.append(hostNameToWindows(part));
        }
        const bool share = windowsRoot.startsWith(QLatin1String("\\\\"));
        if (names.isEmpty())
            return share ? windowsRoot : windowsRoot + u'\\';
        return windowsRoot + u'\\' + names.join(u'\\');
    }
    return {};
}

} // namespace platform
