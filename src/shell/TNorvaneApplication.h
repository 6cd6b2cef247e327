#pragma once

#include <QApplication>

#include <exception>
#include <functional>

// The application object: catches every exception that reaches the event loop and
// hands it to the handler the main window installs, so a failing command is reported
// and the program runs on.
class TNorvaneApplication : public QApplication {
    Q_OBJECT

public:
    TNorvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Without a handler an exception is written to the error output and dropped.
    void SetExceptionHandler(std::function<void(const std::exception&)> handler);

    static TNorvaneApplication* Instance();

private:
    void handle(const std::exception& e);

    std::function<void(const std::exception&)> FExceptionHandler;
};
