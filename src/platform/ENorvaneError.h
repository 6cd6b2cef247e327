#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The base of every exception class of the program. The application's event loop
// catches it and shows its message in the standard exception box.
class ENorvaneError : public std::exception {
public:
    explicit ENorvaneError(QString message)
        : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}
    const QString& message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A value that cannot be converted or is out of its range.
class EConvertError : public ENorvaneError {
public:
    using ENorvaneError::ENorvaneError;
};
