#pragma once

#include "shell/settings/TIniFile.h"

#include <QString>

#include <memory>

class QSettings;

// One store of settings, for one load or save: either the ini file or the user's
// native settings store (the "registry", organisation "Norvane Pro"). Reads return the
// default when the section, the key or the whole store is missing or unreadable.
class TOxRegistry {
public:
    // The ini file at path (read now, written by Flush).
    static std::unique_ptr<TOxRegistry> OnIniFile(const QString& path);
    // The native store under baseKey, a registry-style path such as
    // "\Software\Norvane Pro\"; its first two components name the store and the rest
    // becomes a group prefix.
    static std::unique_ptr<TOxRegistry> OnRegistry(const QString& baseKey);
    ~TOxRegistry();

    bool IsIniFile() const { return FIni != nullptr; }
    QString FileName() const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hex written "0x..." or "$..."; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;
    bool ValueExists(const QString& section, const QString& key) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void EraseSection(const QString& section);

    // Writes the store. False on failure, with a German text naming the file in
    // ErrorString; the values stay in memory.
    bool Flush();
    QString ErrorString() const;

private:
    TOxRegistry() = default;
    std::optional<QString> read(const QString& section, const QString& key) const;
    QString group(const QString& section) const;
    // The native store's key of a value; an empty section means the base key itself.
    QString path(const QString& section, const QString& key) const;

    std::unique_ptr<TIniFile> FIni;
    std::unique_ptr<QSettings> FSettings;
    QString FPrefix;
    QString FError;
};

// The organisation and application name of the native store.
inline constexpr const char* kSettingsOrganisation = "Norvane Pro";
