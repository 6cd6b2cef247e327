/*
 * Checks the locale helpers: which list language and which formatting locale the environment
 * selects, digit grouping, and the date and time formats together with the helpers that rewrite
 * them. Each data-driven case sets its variables through applyEnvironment, which clears all five
 * first, and cleanup clears them again after every row, so no row sees another's settings. The
 * rows fix a precedence: LANGUAGE, LC_ALL and LC_MESSAGES each win over LANG for the list
 * language, LC_ALL wins over LC_TIME, and LC_TIME wins over LANG for formatting. C-type locales
 * fall back to German formatting throughout.
 */
#include "platform/Locale.h"

#include <QTest>

using namespace platform;

namespace {

// The variables the locale functions read; each test case starts from none of them.
void clearLocaleEnvironment() {
    // Unsetting a variable that is absent does no harm, so this runs before every row and in
    // cleanup whichever variables the row set.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LANG"})
        qunsetenv(name);
}

// "LANG=de_DE;LC_ALL=" style assignments, applied after clearing.
void applyEnvironment(const QString& assignments) {
    // Clearing first means a row names only the variables it wants, and nothing leaks in from the
    // shell that runs the tests.
    clearLocaleEnvironment();
    // Example: "LANGUAGE=;LANG=de_DE" gives two parts, and the first sets LANGUAGE to an empty
    // value, which is not the same as leaving it unset. The "empty LANGUAGE ignored" row depends
    // on that. SkipEmptyParts makes the empty QString of the "nothing set" rows apply no
    // assignment at all.
    for (const QString& assignment : assignments.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = assignment.indexOf(u'=');
        // The name is everything before the first '=' and the value is everything after it, so a
        // value may itself contain '='.
        qputenv(assignment.left(eq).toLatin1(), assignment.mid(eq + 1).toLatin1());
    }
}

} // namespace

class TestLocale : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each row of each test function, so variables never outlive the row
    // that set them.
    void cleanup() { clearLocaleEnvironment(); }

    void listLanguage_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<int>("language");
        // With no variable naming a language, the result is English.
        QTest::newRow("nothing set") << QString() << int(ListLanguage::English);
        QTest::newRow("LANG german") << "LANG=de_DE.UTF-8" << int(ListLanguage::German);
        QTest::newRow("LANG C") << "LANG=C" << int(ListLanguage::English);
        // Spanish has no list of its own in the enum, and this row expects it to fall back to
        // English.
        QTest::newRow("LANG spanish") << "LANG=es_ES.UTF-8" << int(ListLanguage::English);
        // LANGUAGE holds a colon-separated list. Only its first entry decides, and it beats LANG.
        // The region is ignored, so fr_CH still gives French.
        QTest::newRow("LANGUAGE list first")
            << "LANGUAGE=fr_CH:de;LANG=de_DE" << int(ListLanguage::French);
        QTest::newRow("LC_ALL before LANG")
            << "LC_ALL=de_AT.UTF-8;LANG=en_US" << int(ListLanguage::German);
        QTest::newRow("LC_MESSAGES before LANG")
            << "LC_MESSAGES=fr_FR;LANG=de_DE" << int(ListLanguage::French);
        // An empty LANGUAGE counts as unset, so LANG decides here.
        QTest::newRow("empty LANGUAGE ignored")
            << "LANGUAGE=;LANG=de_DE" << int(ListLanguage::German);
    }
    void listLanguage() {
        QFETCH(QString, environment);
        QFETCH(int, language);
        applyEnvironment(environment);
        // The enum is compared as an int because the data column was declared as int.
        QCOMPARE(int(platform::listLanguage()), language);
    }

    void formatLocale_data() {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("name");
        // No setting, C, POSIX and C.UTF-8 all yield de_DE. A C-type value in LC_ALL is not
        // skipped in favour of LANG=en_US; it maps to this fallback.
        QTest::newRow("nothing set") << QString() << "de_DE";
        QTest::newRow("C") << "LANG=C"
                           << "de_DE";
        QTest::newRow("POSIX") << "LC_ALL=POSIX;LANG=en_US"
                               << "de_DE";
        QTest::newRow("C.UTF-8") << "LANG=C.UTF-8"
                                 << "de_DE";
        QTest::newRow("english") << "LANG=en_US.UTF-8"
                                 << "en_US";
        // LC_TIME, not LC_MESSAGES, feeds the formatting locale. It beats LANG here and loses to
        // LC_ALL in the next row.
        QTest::newRow("LC_TIME before LANG") << "LC_TIME=fr_FR.UTF-8;LANG=de_DE"
                                             << "fr_FR";
        QTest::newRow("LC_ALL first") << "LC_ALL=de_CH;LC_TIME=fr_FR"
                                      << "de_CH";
    }
    void formatLocale() {
        QFETCH(QString, environment);
        QFETCH(QString, name);
        applyEnvironment(environment);
        // name() gives only language and country, so encoding suffixes such as .UTF-8 never appear
        // in the compared value.
        QCOMPARE(platform::formatLocale().name(), name);
    }

    void groupDigits_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        // The German and US locales supply their group separators. The rows below expect groups of
        // three in every locale.
        const QLocale de(QLocale::German, QLocale::Germany);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("zero") << de << qint64(0) << "0";
        QTest::newRow("three digits") << de << qint64(999) << "999";
        QTest::newRow("four digits") << de << qint64(1000) << "1.000";
        QTest::newRow("seven digits") << de << qint64(1234567) << "1.234.567";
        QTest::newRow("negative") << de << qint64(-1234) << "-1.234";
        QTest::newRow("64-bit") << de << qint64(9007199254740993) << "9.007.199.254.740.993";
        // The most negative qint64 has no positive counterpart, so this row checks that value
        // alongside the ordinary negative one.
        QTest::newRow("most negative")
            << de << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
        QTest::newRow("english") << us << qint64(1234567) << "1,234,567";
        // Indian grouping would give 12,34,567; the program groups by three everywhere.
        QTest::newRow("indian") << QLocale(QLocale::English, QLocale::India) << qint64(1234567)
                                << "1,234,567";
        // The C locale groups with the German separator, which matches the de_DE fallback of
        // formatLocale.
        QTest::newRow("C locale is german") << QLocale::c() << qint64(16383) << "16.383";
    }
    void groupDigits() {
        QFETCH(QLocale, locale);
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(platform::groupDigits(value, locale), expected);
    }

    // For the C locale, every format is the German one: a four-digit year in the short date, and
    // 24-hour times with and without seconds.
    void formatsOfCLocaleAreGerman() {
        const QLocale c = QLocale::c();
        QCOMPARE(shortDateFormat(c), QString("dd.MM.yyyy"));
        // The long date is compared with Qt's own German format rather than a fixed string, so the
        // check follows whatever Qt's locale data holds.
        QCOMPARE(longDateFormat(c), QLocale(QLocale::German).dateFormat(QLocale::LongFormat));
        QCOMPARE(shortTimeFormat(c), QString("HH:mm"));
        QCOMPARE(longTimeFormat(c), QString("HH:mm:ss"));
    }

    // For each of these locales, the long time format must carry no 't' (time zone) field and no
    // blank left where one was removed, and it must still show seconds.
    void longTimeHasNoZone() {
        for (const QLocale& locale :
             {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English),
              QLocale(QLocale::French, QLocale::France)}) {
            const QString format = longTimeFormat(locale);
            // qPrintable(format) puts the offending format into the failure message.
            QVERIFY2(!format.contains(u't') && !format.endsWith(u' '), qPrintable(format));
            QVERIFY(format.contains(QLatin1String("ss")));
        }
    }

    // withoutTimeZone drops every unquoted run of t together with one joining blank. Example:
    // "h:mm:ss tttt AP" becomes "h:mm:ss AP", with one blank left between the fields. A t inside
    // quotes stays, and a run glued to a field is removed without any blank.
    void withoutTimeZone_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("trailing") << "HH:mm:ss t"
                                  << "HH:mm:ss";
        QTest::newRow("leading") << "t HH:mm"
                                 << "HH:mm";
        QTest::newRow("between fields") << "h:mm:ss tttt AP"
                                        << "h:mm:ss AP";
        QTest::newRow("quoted t kept") << "HH 'Uhr at' mm t"
                                       << "HH 'Uhr at' mm";
        QTest::newRow("no zone") << "HH:mm:ss"
                                 << "HH:mm:ss";
        QTest::newRow("glued") << "HH:mm:sst"
                               << "HH:mm:ss";
    }
    void withoutTimeZone() {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        QCOMPARE(platform::withoutTimeZone(format), expected);
    }

    // fourDigitDateFormat widens a two-letter year at the start or end of a short format to four
    // letters, and it keeps formats that already have four. It returns no value when the year sits
    // in the middle or is missing.
    void fourDigitDateFormat_data() {
        QTest::addColumn<QString>("shortFormat");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("covered");
        QTest::newRow("ends with yy") << "dd.MM.yy"
                                      << "dd.MM.yyyy" << true;
        QTest::newRow("starts with yy") << "yy/MM/dd"
                                        << "yyyy/MM/dd" << true;
        QTest::newRow("already four digits") << "dd.MM.yyyy"
                                             << "dd.MM.yyyy" << true;
        QTest::newRow("four digits upper case") << "YYYY-MM-dd"
                                                << "YYYY-MM-dd" << true;
        QTest::newRow("upper-case ending") << "M/d/YY"
                                           << "M/d/YYyy" << true;
        QTest::newRow("year in the middle") << "dd-yy-MM" << QString() << false;
        QTest::newRow("no year") << "d. MMMM" << QString() << false;
    }
    void fourDigitDateFormat() {
        QFETCH(QString, shortFormat);
        QFETCH(QString, expected);
        QFETCH(bool, covered);
        // An empty optional means the format is not covered. The expected string is compared only
        // for covered rows, since uncovered rows give QString().
        const std::optional<QString> result = platform::fourDigitDateFormat(shortFormat);
        QCOMPARE(result.has_value(), covered);
        if (covered)
            QCOMPARE(*result, expected);
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
