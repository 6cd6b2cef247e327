#pragma once

#include "shell/TNVWMain.h"
#include "support/DriveFixture.h"

#include <QFile>
#include <QSignalSpy>

#include <memory>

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

// What the scripted session recorded (message boxes, beeps, started programs).
inline QString automationLog(const DriveFixture& fx) {
    QFile file(fx.path(QStringLiteral("automation.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
