#include "platform/DriveMap.h"
#include "platform/TerminationSignals.h"
#include "shell/TNVWMain.h"
#include "shell/TNorvaneApplication.h"
#include "shell/TSplashWindow.h"
#include "shell/settings/TSettingsStore.h"
#include "tree/TDriveInfo.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    TNorvaneApplication app(argc, argv);
    // Qt's own dialogs (the colour dialog, ...) speak German as the rest of the program does.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTexts);
    TDriveInfo::Create(platform::DriveMap::instance()).Load();
    TSplashWindow* splash = nullptr;
    if (ReadShowLogo()) {
        splash = new TSplashWindow;
        splash->setAttribute(Qt::WA_DeleteOnClose);
        splash->ShowNow();
    }
    TNVWMain window(app.arguments(), splash);
    // SIGTERM and SIGINT close the window as the user would: settings saved, files removed.
    platform::installTerminationHandler([&window] { window.close(); });
    window.show();
    return app.exec();
}
