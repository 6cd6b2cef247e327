/*
 * Decides where the settings live and wraps ReadSettings and WriteSettings with the steps around
 * them. The native store always holds "UseRegistry" and "ShowLogo"; "UseRegistry" then chooses
 * whether the table is read from and written to the native store or the ini file. The desktop
 * policy flags come from a separate registry-style key and are only ever read.
 */
#include "shell/settings/TSettingsStore.h"

#include "shell/settings/TOxRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kBaseKey = QStringLiteral("\\Software\\Norvane Pro\\");
const QString kPolicyKey =
    QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\");

// Each flag is a value directly under the policy key, so the section is empty; a missing value
// gives false.
void readPolicies(TOptions& o) {
    const auto policies = TOxRegistry::OnRegistry(kPolicyKey);
    const std::pair<const char*, bool TOptions::*> values[] = {
        {"NoRun", &TOptions::NoRun},
        {"NoFind", &TOptions::NoFind},
        {"NoViewContextMenu", &TOptions::NoViewContextMenu},
        {"NoSetFolders", &TOptions::NoSetFolders},
        {"NoNetHood", &TOptions::NoNetHood},
        {"NoNetConnectDisconnect", &TOptions::NoNetConnectDisconnect},
    };
    for (const auto& [name, field] : values)
        o.*field = policies->ReadBool(QString(), QString::fromLatin1(name), false);
}

} // namespace

QString DefaultIniFile(const QString& programDir) {
    const QString beside = QDir(programDir).filePath(QStringLiteral("NORVAXE.INI"));
    // An ini file already beside the program is used even when that folder is not writable;
    // otherwise the file goes there only when the folder can be written.
    if (QFileInfo::exists(beside) || QFileInfo(programDir).isWritable())
        return beside;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The folder is created up front so that the later save has somewhere to put the file.
    QDir(config).mkpath(QStringLiteral("Norvane Pro"));
    return QDir(config).filePath(QStringLiteral("Norvane Pro/NORVAXE.INI"));
}

bool ReadShowLogo() {
    return TOxRegistry::OnRegistry(kBaseKey)->ReadBool(QString(), QStringLiteral("ShowLogo"), true);
}

TLoadReport LoadSettings(TOptions& options, const QString& iniFile, const TLoadContext& context) {
    TLoadReport report;
    const auto native = TOxRegistry::OnRegistry(kBaseKey);
    // Checked before anything else is read: a missing "UseRegistry" marks a first start, which the
    // function-key rows use to look up programs.
    options.FirstStart = !native->ValueExists(QString(), QStringLiteral("UseRegistry"));
    options.UseRegistry = native->ReadBool(QString(), QStringLiteral("UseRegistry"), false);
    options.ShowLogo = native->ReadBool(QString(), QStringLiteral("ShowLogo"), true);
    // Seeded from the context here; the table's ShowNetwork row later overrides it unless the
    // NoNetHood policy is set.
    options.ShowNetwork = context.NetworkPresent;
    // Policies must be set before ReadSettings because the ShowNetwork row consults NoNetHood.
    readPolicies(options);

    std::unique_ptr<TOxRegistry> store;
    if (options.UseRegistry) {
        store = TOxRegistry::OnRegistry(kBaseKey);
    } else if (!QFileInfo::exists(iniFile)) {
        // Returns before ReadSettings, so every option except those read above keeps its default.
        report.IniMissing = true;
        report.Message =
            QStringLiteral("Die Initialisierungsdatei %1 ist nicht vorhanden. Es werden "
                           "die Standardeinstellungen verwendet.")
                .arg(QDir::toNativeSeparators(iniFile));
        return report;
    } else {
        store = TOxRegistry::OnIniFile(iniFile);
    }
    ReadSettings(*store, options, context);
    return report;
}

QString SaveSettings(const TOptions& options, const QString& iniFile) {
    {
        const auto native = TOxRegistry::OnRegistry(kBaseKey);
        native->WriteBool(QString(), QStringLiteral("UseRegistry"), options.UseRegistry);
        native->WriteBool(QString(), QStringLiteral("ShowLogo"), options.ShowLogo);
        native->Flush();
    }
    const auto store =
        options.UseRegistry ? TOxRegistry::OnRegistry(kBaseKey) : TOxRegistry::OnIniFile(iniFile);
    WriteSettings(*store, options);
    // An empty string means success; on failure the values remain only in the options record.
    return store->Flush() ? QString() : store->ErrorString();
}
