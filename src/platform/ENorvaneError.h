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

#define NORVANE_EXCEPTION(Name)                                                                    \
    class Name : public ENorvaneError {                                                            \
    public:                                                                                        \
        using ENorvaneError::ENorvaneError;                                                        \
    }

// A value that cannot be converted or is out of its range.
NORVANE_EXCEPTION(EConvertError);
// The failures of the program's components. Those the user causes by input (a bad
// name, a failed rename, a program that would not start, ...) are reported but never
// counted as faults of the program.
NORVANE_EXCEPTION(EInvalidFileName);
NORVANE_EXCEPTION(ERenameFileFailed);
NORVANE_EXCEPTION(EExecFile);
NORVANE_EXCEPTION(EDragDrop);
NORVANE_EXCEPTION(EIUThread);
NORVANE_EXCEPTION(ECreateShortCut);
NORVANE_EXCEPTION(EInvalidDirName);
NORVANE_EXCEPTION(EInvalidPath);
NORVANE_EXCEPTION(ENodeNotAssigned);
NORVANE_EXCEPTION(EArchiveError);

#undef NORVANE_EXCEPTION
