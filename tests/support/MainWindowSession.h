#pragma once

#include "shell/TNVWMain.h"
#include "support/DriveFixture.h"

#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <optional>

// Points everything a session writes into the fixture (automation log, temporary and runtime
// folders, both settings stores), lays down settings from an earlier run so that no first-start
// message interferes, and loads the drive table.
// The variables a session points into its fixture, as they were before it.
inline QList<std::pair<const char*, std::optional<QByteArray>>>& sessionSavedEnvironment() {
    static QList<std::pair<const char*, std::optional<QByteArray>>> saved;
    return saved;
}

inline void prepareSession(const DriveFixture& fx) {
    auto& saved = sessionSavedEnvironment();
    if (saved.isEmpty()) {
        for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) {
            saved.append({name, qEnvironmentVariableIsSet(name)
                                    ? std::optional<QByteArray>(qgetenv(name))
                                    : std::nullopt});
        }
    }
    qputenv("NORVANE_AUTOMATION", fx.path(QStringLiteral("automation.log")).toLocal8Bit());
    qputenv("TMPDIR", fx.path(QString()).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", fx.path(QString()).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", fx.path(QStringLiteral("config")).toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       fx.path(QStringLiteral("config")));
    fx.makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\n");
    TDriveInfo::Create(platform::DriveMap::instance()).Load();
}

// Undoes what a session left in the process: the automation log, the variables that pointed
// into the fixture and the options record.
inline void endSession() {
    qunsetenv("NORVANE_AUTOMATION");
    // The fixture goes next: later temporary folders must not be made inside it (or, once it
    // is gone, in the root).
    for (const auto& [name, value] : std::as_const(sessionSavedEnvironment())) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    sessionSavedEnvironment().clear();
    Options() = TOptions();
}

// The main window as a person starts it, on a drive fixture: a command line, the program's
// folder inside the fixture, shown and waited for until start-up has finished.
inline std::unique_ptr<TNVWMain> startMainWindow(const DriveFixture& fx, const QStringList& args) {
    auto window = std::make_unique<TNVWMain>(QStringList{QStringLiteral("norvane")} + args, nullptr,
                                             fx.path(QStringLiteral("program")));
    QSignalSpy shown(window.get(), &TNVWMain::StartupShown);
    window->show();
    if (shown.isEmpty())
        shown.wait(10000);
    return window;
}

// What the scripted session recorded (message boxes, beeps, started programs), without the
// lines that say a list finished loading (loadedLines has those).
inline QString automationLog(const DriveFixture& fx) {
    QFile file(fx.path(QStringLiteral("automation.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString log;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty() && !line.startsWith("LOADED\t"))
            log += QString::fromUtf8(line) + u'\n';
    }
    return log;
}

// The "LOADED" lines of the session: list, path and item count, tab-separated.
inline QStringList loadedLines(const DriveFixture& fx) {
    QFile file(fx.path(QStringLiteral("automation.log")));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("LOADED\t"))
                lines.append(QString::fromUtf8(line.mid(7)));
        }
    }
    return lines;
}
