/*
 * Gives one read and write interface over two backends: a TIniFile, or a QSettings on the user's
 * native store. The factory functions fill exactly one of FIni and FSettings, and every method
 * branches on FIni to pick the backend. In the native store a section and key become a
 * slash-separated group path under FPrefix. Writes only change the backend's memory until Flush,
 * which also records the error text that ErrorString returns.
 */
#include "shell/settings/TOxRegistry.h"

#include <QSettings>

// The ini file is read here by the TIniFile constructor, so later reads see its content as of this
// call.
std::unique_ptr<TOxRegistry> TOxRegistry::OnIniFile(const QString& path) {
    std::unique_ptr<TOxRegistry> store(new TOxRegistry);
    store->FIni = std::make_unique<TIniFile>(path);
    return store;
}

std::unique_ptr<TOxRegistry> TOxRegistry::OnRegistry(const QString& baseKey) {
    std::unique_ptr<TOxRegistry> store(new TOxRegistry);
    // Empty components are skipped, so "\A\B\C\D\" gives the parts A, B, C, D: B names the store
    // and "C/D" becomes the group prefix; with fewer than two parts the program's own organisation
    // is used.
    const QStringList parts = baseKey.split(u'\\', Qt::SkipEmptyParts);
    // "\Software\<organisation>\..." is the organisation's store; anything below it is a
    // group inside that store.
    const QString organisation = parts.value(1, QString::fromLatin1(kSettingsOrganisation));
    // The same name serves as organisation and application, so QSettings opens one store per name.
    store->FSettings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                   organisation, organisation);
    store->FPrefix = parts.mid(2).join(u'/');
    return store;
}

TOxRegistry::~TOxRegistry() = default;

QString TOxRegistry::FileName() const {
    return FIni ? FIni->FileName() : FSettings->fileName();
}

// Joins the prefix and the section; for example prefix "C/D" and section "Window" give
// "C/D/Window", an empty section gives the prefix alone, and both empty give an empty group.
QString TOxRegistry::group(const QString& section) const {
    if (section.isEmpty())
        return FPrefix;
    return FPrefix.isEmpty() ? section : FPrefix + u'/' + section;
}

QString TOxRegistry::path(const QString& section, const QString& key) const {
    const QString g = group(section);
    // With an empty group the key stands alone, so no leading slash is produced.
    return g.isEmpty() ? key : g + u'/' + key;
}

std::optional<QString> TOxRegistry::read(const QString& section, const QString& key) const {
    if (FIni)
        return FIni->Value(section, key);
    const QString where = path(section, key);
    // contains is checked first so that a missing value gives no result while a stored empty
    // string still counts as present.
    if (!FSettings->contains(where))
        return std::nullopt;
    return FSettings->value(where).toString();
}

QString TOxRegistry::ReadString(const QString& section, const QString& key,
                                const QString& def) const {
    return read(section, key).value_or(def);
}

int TOxRegistry::ReadInteger(const QString& section, const QString& key, int def) const {
    const auto text = read(section, key);
    if (!text)
        return def;
    bool ok = false;
    int value;
    // "0x1F" gives 31, "$FF" gives 255 and "12" gives 12; text such as "12abc" or "0x" fails to
    // convert and gives the default. Hex is read unsigned and cast to int, so values from
    // 0x80000000 up come out negative.
    if (text->startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = int(text->mid(2).toUInt(&ok, 16));
    else if (text->startsWith(u'$'))
        value = int(text->mid(1).toUInt(&ok, 16));
    else
        value = text->toInt(&ok, 10);
    return ok ? value : def;
}

bool TOxRegistry::ReadBool(const QString& section, const QString& key, bool def) const {
    // Only the native store gets the "true"/"false" check; any other text there, and every ini
    // value, goes through ReadInteger, where 0 is false, any other number is true, and text such
    // as "yes" gives the default.
    if (!FIni) {
        // The native store keeps booleans as "true"/"false".
        const auto text = read(section, key);
        if (text && (text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                     text->compare(QLatin1String("false"), Qt::CaseInsensitive) == 0))
            return text->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TOxRegistry::ValueExists(const QString& section, const QString& key) const {
    return read(section, key).has_value();
}

void TOxRegistry::WriteString(const QString& section, const QString& key, const QString& value) {
    if (FIni)
        FIni->SetValue(section, key, value);
    else
        FSettings->setValue(path(section, key), value);
}

void TOxRegistry::WriteInteger(const QString& section, const QString& key, int value) {
    if (FIni)
        FIni->SetValue(section, key, QString::number(value));
    else
        FSettings->setValue(path(section, key), value);
}

void TOxRegistry::WriteBool(const QString& section, const QString& key, bool value) {
    if (FIni)
        FIni->SetValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
    else
        FSettings->setValue(path(section, key), value);
}

void TOxRegistry::EraseSection(const QString& section) {
    if (FIni)
        FIni->EraseSection(section);
    else
        FSettings->remove(group(section));
}

bool TOxRegistry::Flush() {
    if (FIni) {
        // The ini file's own error text is copied, so ErrorString is the same for both backends.
        const bool ok = FIni->Flush();
        FError = FIni->ErrorString();
        return ok;
    }
    // sync writes the pending values; only the resulting status tells whether the write succeeded.
    FSettings->sync();
    if (FSettings->status() == QSettings::NoError) {
        FError.clear();
        return true;
    }
    FError = QStringLiteral("Die Einstellungen konnten nicht in \"%1\" gespeichert werden.")
                 .arg(FSettings->fileName());
    return false;
}

QString TOxRegistry::ErrorString() const {
    return FError;
}
