// Expanding a folder of 10,000 subfolders in the tree's model until its nodes are there
// (each child probed for subfolders of its own), against `find DIR -mindepth 1 -maxdepth 1
// -type d` plus one opendir and readdir per child in the same run, warm cache, best of three.
// Half of the children hold a folder, half hold 20 files.

#include "BenchSupport.h"
#include "platform/DriveMap.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int kFolders = 10000;

// What a tree needs at least: the subfolders, and whether each holds a folder.
int findAndOpenEach(const QByteArray& dir) {
    if (std::system(
            ("find '" + dir + "' -mindepth 1 -maxdepth 1 -type d >/dev/null").constData()) != 0)
        return -1;
    int withFolders = 0;
    DIR* top = opendir(dir.constData());
    while (const dirent* entry = readdir(top)) {
        if (entry->d_type != DT_DIR || entry->d_name[0] == '.')
            continue;
        DIR* child = opendir((dir + '/' + entry->d_name).constData());
        while (const dirent* inner = child ? readdir(child) : nullptr) {
            if (inner->d_type == DT_DIR && inner->d_name[0] != '.') {
                ++withFolders;
                break;
            }
        }
        if (child)
            closedir(child);
    }
    closedir(top);
    return withFolders;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString parent = qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                               ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                               : QStringLiteral("/tmp");
    QTemporaryDir tmp(parent + QStringLiteral("/norvane-bench-XXXXXX"));
    const QByteArray root = QFile::encodeName(tmp.path() + QStringLiteral("/c"));
    const QByteArray dir = root + "/big";
    bool made = tmp.isValid() && mkdir(root.constData(), 0755) == 0 && mkdir(dir, 0755) == 0;
    for (int i = 0; made && i < kFolders; ++i) {
        const QByteArray child = dir + "/Ordner " + QByteArray::number(i);
        made = mkdir(child.constData(), 0755) == 0 &&
               (i % 2 == 0 ? mkdir((child + "/inner").constData(), 0755) == 0
                           : createEmptyFiles(child, 20));
    }
    if (!made) {
        std::fprintf(stderr, "cannot create the test folders under %s\n", qPrintable(parent));
        return 1;
    }
    const QString mapPath = tmp.path() + QStringLiteral("/drives.ini");
    QFile map(mapPath);
    if (!map.open(QIODevice::WriteOnly) || map.write("[C]\nPath=" + root + "\nType=fixed\n") < 0)
        return 1;
    map.close();
    platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(mapPath));
    TDriveInfo& info = TDriveInfo::Create(platform::DriveMap::instance());
    info.Load();

    int expected = 0;
    const double ref = best([&] { expected = findAndOpenEach(dir); });
    int shown = 0;
    int withButtons = 0;
    const double ours = best([&] {
        TDriveTreeModel model(info, platform::DriveMap::instance());
        model.RefreshDrives(false, 0);
        TTreeNode* node = model.FindNodeToPath(QStringLiteral("C:\\big"));
        if (!node || !model.Expand(node))
            return;
        shown = int(node->Children.size());
        withButtons = 0;
        for (const auto& child : node->Children)
            withButtons += child->HasButton ? 1 : 0;
    });
    if (shown != kFolders || withButtons != expected)
        std::fprintf(stderr, "expanded %d nodes (%d with buttons), expected %d (%d)\n", shown,
                     withButtons, kFolders, expected);
    std::printf("treeexpand_10k ours=%.4f ref=%.4f ratio=%.2f\n", ours, ref, ours / ref);
    std::fflush(stdout);
    return 0;
}
