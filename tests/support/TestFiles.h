#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Writes bytes as the whole content of the file at path (created or emptied first).
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The content of the file at path, or "<unreadable>" when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
