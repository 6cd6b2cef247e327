#include "shell/ClipboardFiles.h"

#include "fileops/FileMimeData.h"

#include <QApplication>
#include <QClipboard>

bool ClipboardHoldsFiles() {
    static bool known = false;
    static bool holds = false;
    static QMetaObject::Connection watch;
    QClipboard* clipboard = QApplication::clipboard();
    if (!watch) {
        watch = QObject::connect(clipboard, &QClipboard::dataChanged, [] { known = false; });
        known = false;
    }
    if (!known) {
        holds = !DroppedHostPaths(clipboard->mimeData()).isEmpty();
        known = true;
    }
    return holds;
}
