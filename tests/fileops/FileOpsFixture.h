#pragma once

#include "fileops/TFileOperator.h"
#include "platform/ScratchMount.h"
#include "support/DriveFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

// Answers the engine's questions from a script and remembers what it was asked. Without a
// scripted answer a question gets onEmpty (Abort by default, so a test never loops).
class TScriptedUi : public TFileOperationUi {
public:
    QList<TFileAnswer> answers;
    QList<TFileQuestion> asked;
    TFileAnswer onEmpty = TFileAnswer::Abort;
    TFileProgress* progress = nullptr;
    int runs = 0;

    TFileAnswer Ask(const TFileQuestion& question) override {
        asked.append(question);
        return answers.isEmpty() ? onEmpty : answers.takeFirst();
    }
    void RunStarted(TFileProgress& p, const QString&, TFileOperation,
                    TFileOperationFlags) override {
        progress = &p;
        ++runs;
    }
    void RunFinished() override { progress = nullptr; }
};

// A drive map with C: on a temporary folder and R: on a tmpfs of its own (another device),
// HOME and XDG_DATA_HOME inside the fixture, and an engine wired to a scripted interface.
class FileOpsFixture {
public:
    explicit FileOpsFixture(const char* ramOptions = nullptr)
        : FRam(std::make_unique<ScratchMount>("tmpfs", ramOptions)),
          FDrives(std::make_unique<DriveFixture>(mapText())) {
        qputenv("HOME", FDrives->hostPath("home"));
        qputenv("XDG_DATA_HOME", FDrives->hostPath("home/.local/share"));
        QDir().mkpath(FDrives->path("home"));
        op.SetUi(&ui);
    }
    ~FileOpsFixture() { platform::fsops::setFaultInjector({}); }

    bool hasRam() const { return FRam->isMounted(); }
    QByteArray ramRoot() const { return FRam->path(); }

    // Host path of a Windows path on C: or R: ("C:\a\b").
    QString host(const QString& win) const {
        const QString rest = win.mid(3).replace(u'\\', u'/');
        if (win.startsWith(u'R'))
            return QFile::decodeName(FRam->path()) + u'/' + rest;
        return FDrives->path(QStringLiteral("c/") + rest);
    }
    void makeFile(const QString& win, const QByteArray& content) const {
        QDir().mkpath(QFileInfo(host(win)).absolutePath());
        QFile file(host(win));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
    }
    void makeDir(const QString& win) const { QDir().mkpath(host(win)); }
    bool exists(const QString& win) const {
        return QFileInfo(host(win)).exists() || QFileInfo(host(win)).isSymLink();
    }
    QByteArray read(const QString& win) const {
        QFile file(host(win));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The names in a folder, in plain code-point order.
    QStringList names(const QString& win) const {
        QStringList list = QDir(host(win)).entryList(QDir::AllEntries | QDir::Hidden |
                                                     QDir::System | QDir::NoDotAndDotDot);
        list.sort();
        return list;
    }

    bool run(TFileOperation operation, const QStringList& from, const QStringList& to,
             TFileOperationFlags flags = foAllowUndo | foNoConfirmMkDir) {
        op.Operation = operation;
        op.Flags = flags;
        op.OperandFrom = from;
        op.OperandTo = to;
        return op.Execute();
    }

    TScriptedUi ui;
    TFileOperator op;

private:
    QByteArray mapText() const {
        QByteArray text = "[C]\nPath=c\nType=fixed\n";
        if (FRam->isMounted())
            text += "[R]\nPath=" + FRam->path() + "\nType=ramdisk\n";
        return text;
    }

    std::unique_ptr<ScratchMount> FRam;
    std::unique_ptr<DriveFixture> FDrives;
};
