// The settings file: what is read, written and read again stays the same, and values and
// section names set through the class come back identical, whatever they hold.
#include "FuzzCheck.h"
#include "shell/settings/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

struct Snapshot {
    QList<std::pair<QString, QList<std::pair<QString, QString>>>> sections;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

Snapshot snapshot(const TIniFile& ini) {
    Snapshot s;
    for (const QString& section : ini.Sections()) {
        QList<std::pair<QString, QString>> values;
        for (const QString& key : ini.Keys(section))
            values.append({key, ini.Value(section, key).value_or(QString())});
        s.sections.append({section, values});
    }
    return s;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("NORVAXE.INI"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    // Read, write, read: the same content, and the same bytes on a second write.
    Snapshot first;
    {
        TIniFile ini(path);
        first = snapshot(ini);
        FUZZ_CHECK(ini.Flush());
    }
    const QByteArray written = readAll(path);
    {
        TIniFile ini(path);
        FUZZ_CHECK(snapshot(ini) == first);
        FUZZ_CHECK(ini.Flush());
        FUZZ_CHECK(readAll(path) == written);
    }
    // The input's code units as a value and as a section name.
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const QString section = text.trimmed();
    {
        TIniFile ini(path);
        ini.SetValue(QStringLiteral("Fuzz"), QStringLiteral("Value"), text);
        ini.SetValue(section, QStringLiteral("Key"), QStringLiteral("1"));
        FUZZ_CHECK(ini.Flush());
    }
    TIniFile ini(path);
    FUZZ_CHECK(ini.Value(QStringLiteral("Fuzz"), QStringLiteral("Value")) == text);
    FUZZ_CHECK(ini.Value(section, QStringLiteral("Key")).has_value());
    return 0;
}
