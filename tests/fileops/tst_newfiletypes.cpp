/*
 * Tests TOxNewFileTypes: Load collects the "Neu" types from the Templates folder of the test's
 * home plus a built-in "Textdokument", NewFileName picks a free "Neu …" name in a folder on C:,
 * and CreateFile makes the file from the type's template. Each test gets a fresh TestEnvironment
 * and a DriveFixture with only C: mapped. writeTemplate puts template files in place, and describe
 * flattens a type list into a single string that can be compared.
 */
#include "fileops/TOxNewFileTypes.h"
#include "platform/NameMapping.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <cerrno>
#include <unistd.h>

// The "Neu" menu's types from the user's templates folder (in the test's own home) and the
// names and contents of the files made from them.
class TestNewFileTypes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // C: maps to the fixture folder "c"; the tests create files in C:\d, whose host folder they
    // make themselves.
    std::unique_ptr<DriveFixture> fx;

    // Creates the Templates folder on every call. A failed QVERIFY here returns from this helper
    // only, but the test is still marked as failed.
    void writeTemplate(const QString& name, const QByteArray& content) {
        QDir().mkpath(env->path() + QStringLiteral("/home/Templates"));
        QFile file(env->path() + QStringLiteral("/home/Templates/") + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Each type becomes "Description|Extension|Kind" and the types are joined by spaces, e.g.
    // "Textdokument|.txt|1". The built-in type and the empty template show kind 1, and templates
    // with content show kind 2.
    static QString describe(const QList<TOxNewFileType>& types) {
        QStringList parts;
        for (const TOxNewFileType& type : types)
            parts
                << QStringLiteral("%1|%2|%3").arg(type.Description, type.Extension).arg(type.Kind);
        return parts.join(u' ');
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
    }
    // Released in the reverse order of init.
    void cleanup() {
        fx.reset();
        env.reset();
    }

    // With no Templates folder at all, Load still yields the built-in text type.
    void builtInTypeWithoutTemplates() {
        TOxNewFileTypes types;
        types.Load();
        QCOMPARE(describe(types.Types()), QStringLiteral("Textdokument|.txt|1"));
    }

    // Sorted without regard to case; hidden files, folders, links and a second
    // "Textdokument" are left out; an empty template makes an empty file.
    void typesFromTemplates() {
        writeTemplate(QStringLiteral("Brief.odt"), "PK-Inhalt");
        writeTemplate(QStringLiteral("leer.md"), QByteArray());
        writeTemplate(QStringLiteral(".versteckt.txt"), "x");
        // Differs from the built-in "Textdokument" only in case, so it is dropped and the built-in
        // entry with kind 1 stays.
        writeTemplate(QStringLiteral("TEXTDOKUMENT.txt"), "doppelt");
        writeTemplate(QStringLiteral("Zeile\nzwei.txt"), "zwei");
        QDir().mkpath(env->path() + QStringLiteral("/home/Templates/Ordner.d"));
        // A link in the Templates folder, here pointing outside it; the expected list shows that
        // it is not offered as a type.
        QVERIFY(::symlink("/etc/passwd",
                          QFile::encodeName(env->path() +
                                            QStringLiteral("/home/Templates/pw.txt"))) == 0);
        TOxNewFileTypes types;
        types.Load();
        // A line feed in a name shows in its mapped form.
        const QString zeile = platform::hostNameToWindows(QByteArray("Zeile\nzwei"));
        QCOMPARE(
            describe(types.Types()),
            QStringLiteral("Brief|.odt|2 leer|.md|1 Textdokument|.txt|1 %1|.txt|2").arg(zeile));
    }

    // "Neu " + description + extension, then "(n)" before the extension, whatever takes the
    // name: a file, a folder, a dangling link, another letter case.
    void newFileNames_data() {
        // A trailing "/" makes the taken entry a folder and "@" a dangling link; any other entry
        // is a plain file.
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("name");
        QTest::newRow("free") << QStringList() << "Neu Textdokument.txt";
        QTest::newRow("second") << QStringList{"Neu Textdokument.txt"} << "Neu Textdokument(1).txt";
        QTest::newRow("other case")
            << QStringList{"neu textdokument.txt"} << "Neu Textdokument(1).txt";
        QTest::newRow("third, a folder and a dangling link")
            << QStringList{"Neu Textdokument.txt", "Neu Textdokument(1).txt/",
                           "Neu Textdokument(2).txt@"}
            << "Neu Textdokument(3).txt";
    }
    void newFileNames() {
        QFETCH(QStringList, taken);
        QFETCH(QString, name);
        for (const QString& entry : taken) {
            // chopped takes the bool as 0 or 1, so "Neu Textdokument(1).txt/" loses one character
            // and becomes the folder name, while a plain file name stays whole.
            const QString path =
                fx->path(QStringLiteral("c/d/") +
                         entry.chopped(entry.endsWith(u'/') || entry.endsWith(u'@')));
            QDir().mkpath(fx->path(QStringLiteral("c/d")));
            if (entry.endsWith(u'/'))
                QVERIFY(QDir().mkpath(path));
            else if (entry.endsWith(u'@'))
                QVERIFY(::symlink("nirgends", QFile::encodeName(path)) == 0);
            else
                fx->makeFile(QStringLiteral("c/d/") + entry);
        }
        // Makes sure C:\d exists for the "free" row too, where the loop does not run.
        QDir().mkpath(fx->path(QStringLiteral("c/d")));
        // Built by hand with NullFile and no template, so the name tests need no Templates folder.
        const TOxNewFileType text{".txt", "Textdokument", TOxNewFileType::NullFile, {}};
        QCOMPARE(TOxNewFileTypes::NewFileName(QStringLiteral("C:\\d"), text), name);
        // A folder that does not exist gives an empty name instead of a name that could not be
        // created.
        QCOMPARE(TOxNewFileTypes::NewFileName(QStringLiteral("C:\\fehlt"), text), QString());
    }

    // The template's content goes into the new file; a name taken meanwhile is left alone.
    void createsFromTemplate() {
        writeTemplate(QStringLiteral("Brief.odt"), "PK-Inhalt");
        TOxNewFileTypes types;
        types.Load();
        // "Brief" sorts before "Textdokument", so the first type is the one from Brief.odt.
        const TOxNewFileType& brief = types.Types().first();
        QDir().mkpath(fx->path(QStringLiteral("c/d")));
        const QString name = TOxNewFileTypes::NewFileName(QStringLiteral("C:\\d"), brief);
        QCOMPARE(name, QStringLiteral("Neu Brief.odt"));
        QCOMPARE(TOxNewFileTypes::CreateFile(QStringLiteral("C:\\d"), name, brief), 0);
        QFile made(fx->path(QStringLiteral("c/d/Neu Brief.odt")));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("PK-Inhalt"));

        const QString next = TOxNewFileTypes::NewFileName(QStringLiteral("C:\\d"), brief);
        QCOMPARE(next, QStringLiteral("Neu Brief(1).odt"));
        fx->makeFile(QStringLiteral("c/d/Neu Brief(1).odt"), "fremd");
        // The name is taken after NewFileName chose it; CreateFile reports EEXIST and the other
        // file's content "fremd" is kept.
        QCOMPARE(TOxNewFileTypes::CreateFile(QStringLiteral("C:\\d"), next, brief), EEXIST);
        QFile other(fx->path(QStringLiteral("c/d/Neu Brief(1).odt")));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("fremd"));

        // With its template gone the type can no longer supply content, and CreateFile reports
        // EIO.
        QVERIFY(QFile::remove(env->path() + QStringLiteral("/home/Templates/Brief.odt")));
        QCOMPARE(
            TOxNewFileTypes::CreateFile(QStringLiteral("C:\\d"), QStringLiteral("x.odt"), brief),
            EIO);
    }
};

QTEST_GUILESS_MAIN(TestNewFileTypes)
#include "tst_newfiletypes.moc"
