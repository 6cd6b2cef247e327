#pragma once

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <ctime>

// Points HOME, the XDG folders and TMPDIR at a private temporary folder, and fixes the list
// language (German), the formats (German) and the time zone (UTC), so that tests neither
// touch the real home nor depend on the machine's settings. Create it before anything
// else in initTestCase.
class TestEnvironment {
public:
    TestEnvironment() {
        QDir base(FBase.path());
        for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"})
            base.mkpath(QString::fromLatin1(sub));
        const auto set = [&](const char* name, const char* sub) {
            qputenv(name, QFile::encodeName(base.filePath(QString::fromLatin1(sub))));
        };
        set("HOME", "home");
        set("XDG_CONFIG_HOME", "config");
        set("XDG_DATA_HOME", "data");
        set("XDG_CACHE_HOME", "cache");
        set("XDG_RUNTIME_DIR", "runtime");
        set("TMPDIR", "tmp");
        qputenv("LANGUAGE", "de");
        qputenv("LANG", "de_DE.UTF-8");
        qunsetenv("LC_ALL");
        qunsetenv("LC_TIME");
        qputenv("TZ", "UTC");
        tzset();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    QString path() const { return FBase.path(); }

private:
    QTemporaryDir FBase;
};
