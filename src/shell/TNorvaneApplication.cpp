/*
 * Wraps every event delivery in a try block, so an exception thrown by any handler goes to the
 * installed exception handler, or to the warning output when none is set, and does not leave the
 * event loop.
 */
#include "shell/TNorvaneApplication.h"

#include <QDebug>

TNorvaneApplication::TNorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Norvane Pro"));
    setOrganizationName(QStringLiteral("Norvane Pro"));
}

TNorvaneApplication* TNorvaneApplication::Instance() {
    return qobject_cast<TNorvaneApplication*>(QCoreApplication::instance());
}

bool TNorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        handle(e);
    } catch (...) {
        handle(std::runtime_error("Unbekannte Ausnahme"));
    }
    // An event whose handler threw is reported as not handled, so false goes back to the sender.
    return false;
}

void TNorvaneApplication::SetExceptionHandler(std::function<void(const std::exception&)> handler) {
    FExceptionHandler = std::move(handler);
}

void TNorvaneApplication::handle(const std::exception& e) {
    if (FExceptionHandler)
        FExceptionHandler(e);
    else
        qWarning().noquote() << QString::fromUtf8(e.what());
}
