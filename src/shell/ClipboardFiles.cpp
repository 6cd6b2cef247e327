/*
 * Answers both clipboard questions from one cached state. The first call connects to the
 * clipboard's dataChanged signal, which only marks the cache stale. The next question then reads
 * the MIME data once and stores both answers.
 */
#include "shell/ClipboardFiles.h"

#include "fileops/FileMimeData.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

struct TClipboardState {
    bool Known = false;
    bool Files = false;
    bool Text = false;
};

const TClipboardState& State() {
    static TClipboardState state;
    static QMetaObject::Connection watch;
    QClipboard* clipboard = QApplication::clipboard();
    if (!watch) {
        watch = QObject::connect(clipboard, &QClipboard::dataChanged, [] { state.Known = false; });
        state.Known = false;
    }
    if (!state.Known) {
        const QMimeData* data = clipboard->mimeData();
        state.Files = !DroppedHostPaths(data).isEmpty();
        state.Text = data && data->hasText();
        state.Known = true;
    }
    return state;
}

} // namespace

bool ClipboardHoldsFiles() {
    return State().Files;
}

bool ClipboardHoldsText() {
    return State().Text;
}
