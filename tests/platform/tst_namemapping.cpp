/*
 * Checks the two-way mapping between host file names, which are raw bytes, and Windows names,
 * which are UTF-16. It also checks the validity test, the detection of mapped characters, case
 * folding and trimming. The rows show the scheme: valid UTF-8 passes through, while reserved
 * characters, control bytes and trailing runs of dots and blanks become U+F000 plus the byte. Any
 * byte that is not part of acceptable UTF-8 becomes U+DC00 plus the byte. Property tests over
 * hostile, exhaustive and random names require that every name maps back to itself and that no two
 * host names fold to the same Windows name unless they differ only in case. Rows written with
 * units give the exact UTF-16 code units expected.
 */
#include "platform/NameMapping.h"

#include "NameMappingProperties.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

using namespace platform;

class TestNameMapping : public QObject {
    Q_OBJECT

private slots:
    // Each row must hold in both directions at once, host to Windows and back.
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("windows");
        QTest::newRow("plain") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
        QTest::newRow("umlaut") << QByteArray("Gr\xc3\xbc\xc3\x9f") << QStringLiteral("Grüß");
        // Example: ':' is byte 0x3A, so it becomes 0xF03A while the letters around it stay.
        QTest::newRow("colon") << QByteArray("a:b") << units({'a', 0xF03A, 'b'});
        QTest::newRow("all reserved")
            << QByteArray("\\:*?\"<>|")
            << units({0xF05C, 0xF03A, 0xF02A, 0xF03F, 0xF022, 0xF03C, 0xF03E, 0xF07C});
        // A lone 0xE9 is not valid UTF-8, so it becomes 0xDCE9. Truncated and overlong sequences
        // are likewise rejected whole, and each of their bytes is escaped separately.
        QTest::newRow("latin1 byte") << QByteArray("caf\xe9") << units({'c', 'a', 'f', 0xDCE9});
        QTest::newRow("truncated utf8") << QByteArray("x\xc3") << units({'x', 0xDCC3});
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF});
        // Bytes that would decode into the mapped private-use range are escaped byte by byte. On
        // the way back they therefore cannot be mistaken for a mapped character.
        QTest::newRow("private use on disk")
            << QByteArray("\xef\x80\xba") << units({0xDCEF, 0xDC80, 0xDCBA});
        QTest::newRow("mapped dot on disk")
            << QByteArray("a\xef\x80\xae") << units({'a', 0xDCEF, 0xDC80, 0xDCAE});
        QTest::newRow("mapped control on disk")
            << QByteArray("\xef\x80\x81") << units({0xDCEF, 0xDC80, 0xDC81});
        // Only the trailing run of dots and blanks is mapped, and that run is mapped in full.
        // Inner dots and blanks stay as typed, and a name made only of dots or blanks is mapped
        // entirely.
        QTest::newRow("trailing dot") << QByteArray("a.") << units({'a', 0xF02E});
        QTest::newRow("trailing blank") << QByteArray("a ") << units({'a', 0xF020});
        QTest::newRow("trailing run") << QByteArray("a. .") << units({'a', 0xF02E, 0xF020, 0xF02E});
        QTest::newRow("dots only") << QByteArray("...") << units({0xF02E, 0xF02E, 0xF02E});
        QTest::newRow("blank only") << QByteArray(" ") << units({0xF020});
        QTest::newRow("dot blank dot") << QByteArray(". .") << units({0xF02E, 0xF020, 0xF02E});
        QTest::newRow("inner dots and blanks") << QByteArray(". a. b") << QStringLiteral(". a. b");
        // The dot is not trailing, because the escaped byte follows it, so it stays a plain dot.
        QTest::newRow("dot before raw byte") << QByteArray("a.\xff") << units({'a', '.', 0xDCFF});
        QTest::newRow("line feed") << QByteArray("a\nb") << units({'a', 0xF00A, 'b'});
        QTest::newRow("carriage return") << QByteArray("a\rb") << units({'a', 0xF00D, 'b'});
        QTest::newRow("control 1") << QByteArray("\x01") << units({0xF001});
        QTest::newRow("control 31") << QByteArray("\x1f.") << units({0xF01F, 0xF02E});
        // A valid four-byte sequence becomes a surrogate pair.
        QTest::newRow("emoji folder")
            << QByteArray("\xf0\x9f\x93\x81 Projekt") << QString::fromUcs4(U"\U0001F4C1 Projekt");
        // The low half of this pair, 0xDC80, lies in the raw-byte range. Mapping back must
        // therefore read pairs before treating a unit as an escaped byte.
        QTest::newRow("emoji low half U+DC80")
            << QByteArray("\xf0\x9f\x92\x80") << units({0xD83D, 0xDC80});
        // A byte order mark is an ordinary character here and is kept as U+FEFF, whether inside a
        // name or alone.
        QTest::newRow("byte order mark inside") << QByteArray("a\xef\xbb\xbf"
                                                              "b")
                                                << units({'a', 0xFEFF, 'b'});
        QTest::newRow("byte order mark alone") << QByteArray("\xef\xbb\xbf") << units({0xFEFF});
    }
    void roundTrip() {
        QFETCH(QByteArray, host);
        QFETCH(QString, windows);
        QCOMPARE(hostNameToWindows(host), windows);
        QCOMPARE(windowsNameToHost(windows), host);
    }

    // Names the program meets as typed text, not as listed names.
    void windowsToHost_data() {
        QTest::addColumn<QString>("windows");
        // The case is the same for raw bytes, which are never returned empty for a non-empty valid
        // name.
        QTest::addColumn<QByteArray>("host"); // empty: the name has no host form
        // A mapped character in the middle still maps back to its byte, even though
        // hostNameToWindows would never put it there.
        QTest::newRow("mapped dot inside") << units({'a', 0xF02E, 'b'}) << QByteArray("a.b");
        // A typed trailing dot maps to itself, since the host allows it.
        QTest::newRow("typed trailing dot") << QStringLiteral("a.") << QByteArray("a.");
        // 0xF041 is not a mapped unit, because 'A' is never escaped, so it is encoded as its
        // ordinary UTF-8.
        QTest::newRow("unmapped private use") << units({0xF041}) << QByteArray("\xef\x81\x81");
        // After a complete pair, a further 0xDC80 stands alone and becomes the raw byte 0x80.
        QTest::newRow("raw byte after pair")
            << units({0xD83D, 0xDC80, 0xDC80}) << QByteArray("\xf0\x9f\x92\x80\x80");
        // A surrogate outside a pair has no host form, so an empty array is expected.
        QTest::newRow("lone high surrogate") << units({'a', 0xD83D, 'b'}) << QByteArray();
        QTest::newRow("high surrogate at end") << units({'a', 0xD83D}) << QByteArray();
        // 0xDC41 would stand for the ASCII byte 0x41, which is never escaped, so the unit has no
        // host form.
        QTest::newRow("low surrogate below the bytes") << units({0xDC41}) << QByteArray();
    }
    void windowsToHost() {
        QFETCH(QString, windows);
        QFETCH(QByteArray, host);
        QCOMPARE(windowsNameToHost(windows), host);
    }

    // Every hostile name maps back to itself, and no two of them share a Windows name,
    // not even when case is ignored.
    void hostileNamesStayDistinct() {
        // byFolded maps each case-folded Windows name to the host name that produced it. A second
        // host name reaching the same key fails the test.
        QHash<QString, QByteArray> byFolded;
        for (const QByteArray& host : hostileHostNames()) {
            QVERIFY2(nameMappingViolation(host).isEmpty(),
                     qPrintable(host.toPercentEncoding() + ": " + nameMappingViolation(host)));
            const QString folded = caseFoldedName(hostNameToWindows(host));
            QVERIFY2(!byFolded.contains(folded),
                     qPrintable(host.toPercentEncoding() + " and " +
                                byFolded.value(folded).toPercentEncoding()));
            byFolded.insert(folded, host);
        }
        // 255 dots map to 255 units, one per byte, so this name does not grow.
        QCOMPARE(hostNameToWindows(QByteArray(255, '.')).size(), 255);
    }

    // All names of one and two bytes, and many longer ones made of the bytes that matter:
    // each maps back to itself, and names that meet when case is ignored differ in case only.
    void everyShortNameRoundTrips() {
        QList<QByteArray> names;
        // Every name of one and two bytes, without NUL (the loops start at 1) and without '/': 254
        // + 254 × 254 = 64,770 names.
        for (int a = 1; a < 256; ++a) {
            if (a == '/')
                continue;
            names.append(QByteArray(1, char(a)));
            for (int b = 1; b < 256; ++b) {
                if (b != '/')
                    names.append(QByteArray(1, char(a)) + char(b));
            }
        }
        // The length is passed explicitly, so the array holds exactly these 16 bytes.
        const QByteArray alphabet("a. \x01?\x80\xbf\xc3\xa9\xe2\xed\xef\xbb\xf0\x9f\xff", 16);
        // The fixed seed makes the random names the same on every run.
        QRandomGenerator random(20240611);
        for (int i = 0; i < 100000; ++i) {
            QByteArray name;
            // bounded(5) yields 0 to 4, so names are 3 to 7 bytes long.
            for (int n = 3 + random.bounded(5); n > 0; --n)
                name.append(alphabet.at(random.bounded(int(alphabet.size()))));
            names.append(name);
        }
        // For each folded name, this keeps mappedUnits of the first name seen. A later name
        // folding alike passes only when its mappedUnits are equal.
        QHash<QString, QList<qsizetype>> mappedByFolded;
        for (const QByteArray& host : std::as_const(names)) {
            const QString violation = nameMappingViolation(host);
            if (!violation.isEmpty())
                QFAIL(qPrintable(host.toPercentEncoding() + ": " + violation));
            const QString windows = hostNameToWindows(host);
            const QString folded = caseFoldedName(windows);
            const auto known = mappedByFolded.constFind(folded);
            if (known != mappedByFolded.cend() && *known != mappedUnits(windows))
                QFAIL(qPrintable(host.toPercentEncoding() + " meets another name"));
            mappedByFolded.insert(folded, mappedUnits(windows));
        }
    }

    // Validity follows the host form. One or two mapped dots would be "." or ".." on the host and
    // are rejected, while three are accepted. A mapped dot followed by a typed dot is rejected
    // too. Raw control characters and reserved characters are invalid, and their mapped forms are
    // valid.
    void validNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << QStringLiteral("a") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("dots only") << QStringLiteral("...") << false;
        QTest::newRow("blank") << QStringLiteral(" ") << false;
        QTest::newRow("dot blank dot") << QStringLiteral(". .") << false;
        QTest::newRow("typed trailing dot") << QStringLiteral("a.") << true;
        QTest::newRow("mapped trailing dot") << units({'a', 0xF02E}) << true;
        QTest::newRow("mapped dot alone") << units({0xF02E}) << false;
        QTest::newRow("mapped dot dot") << units({0xF02E, 0xF02E}) << false;
        QTest::newRow("mapped three dots") << units({0xF02E, 0xF02E, 0xF02E}) << true;
        QTest::newRow("mapped dot and typed dot") << units({0xF02E, '.'}) << false;
        QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
        QTest::newRow("mapped line feed") << units({'a', 0xF00A, 'b'}) << true;
        QTest::newRow("nul") << units({'a', 0, 'b'}) << false;
        QTest::newRow("question mark") << QStringLiteral("a?b") << false;
        QTest::newRow("mapped question mark") << units({'a', 0xF03F, 'b'}) << true;
        QTest::newRow("slash") << QStringLiteral("a/b") << false;
        QTest::newRow("backslash") << QStringLiteral("a\\b") << false;
        // A surrogate outside a pair is invalid, because it has no host form.
        QTest::newRow("lone high surrogate") << units({'a', 0xD83D}) << false;
        QTest::newRow("low surrogate below the bytes") << units({0xDC41}) << false;
        QTest::newRow("mapped byte") << units({'c', 0xDCE9}) << true;
        QTest::newRow("pair") << units({0xD83D, 0xDCC1}) << true;
        QTest::newRow("byte order mark") << units({0xFEFF}) << true;
    }
    void validNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValidWindowsName(name), valid);
    }

    void mappedCharacters_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("mapped");
        // The result is true only for names holding units from the mapped ranges. Pairs, the byte
        // order mark and unmapped private-use units do not count.
        QTest::newRow("umlauts") << QStringLiteral("Grüß.txt") << false;
        QTest::newRow("inner dot") << QStringLiteral("a.b") << false;
        QTest::newRow("reserved") << hostNameToWindows(QByteArray("a?b")) << true;
        QTest::newRow("raw byte") << hostNameToWindows(QByteArray("\xff")) << true;
        QTest::newRow("trailing dot") << hostNameToWindows(QByteArray("a.")) << true;
        QTest::newRow("blank only") << hostNameToWindows(QByteArray(" ")) << true;
        QTest::newRow("control") << hostNameToWindows(QByteArray("a\nb")) << true;
        QTest::newRow("emoji") << hostNameToWindows(QByteArray("\xf0\x9f\x92\x80")) << false;
        QTest::newRow("byte order mark") << hostNameToWindows(QByteArray("\xef\xbb\xbf")) << false;
        QTest::newRow("unmapped private use") << units({0xF041}) << false;
    }
    void mappedCharacters() {
        QFETCH(QString, name);
        QFETCH(bool, mapped);
        QCOMPARE(hasMappedCharacters(name), mapped);
    }

    // ASCII letters around escaped bytes or mapped characters still fold, and those units stay
    // untouched. A pair folds as one character.
    void caseFolding_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folded");
        QTest::newRow("letters") << QStringLiteral("Grüße.TXT")
                                 << QStringLiteral("Grüße.TXT").toCaseFolded();
        QTest::newRow("raw byte after a capital")
            << units({'A', 0xDC81, 'B'}) << units({'a', 0xDC81, 'b'});
        QTest::newRow("raw bytes only") << units({0xDC81, 0xDCFF}) << units({0xDC81, 0xDCFF});
        QTest::newRow("pair after a capital")
            << units({'A', 0xD801, 0xDC00})
            << units({'a', 0xD801, 0xDC28}); // U+10400 folds to U+10428
        QTest::newRow("mapped character") << units({'A', 0xF03F}) << units({'a', 0xF03F});
    }
    // Names of different host files never fold alike, however Qt treats lone surrogates.
    void caseFolding() {
        QFETCH(QString, name);
        QFETCH(QString, folded);
        QCOMPARE(caseFoldedName(name), folded);
    }

    // Typed trailing dots and blanks are dropped, but "." and ".." are kept, and "..." becomes
    // empty. Trimming stops at the first mapped unit, so only typed characters after it go.
    void trailingDotsAndBlanks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot") << QString("a.") << QString("a");
        QTest::newRow("mixed") << QString("name . .") << QString("name");
        QTest::newRow("inner kept") << QString("a.b c") << QString("a.b c");
        QTest::newRow("dot dir") << QString(".") << QString(".");
        QTest::newRow("parent") << QString("..") << QString("..");
        QTest::newRow("leading dot kept") << QString(".bashrc") << QString(".bashrc");
        QTest::newRow("dots only") << QString("...") << QString();
        QTest::newRow("mapped dot kept") << units({'a', 0xF02E}) << units({'a', 0xF02E});
        QTest::newRow("typed after mapped") << units({'a', 0xF020, ' '}) << units({'a', 0xF020});
    }
    void trailingDotsAndBlanks() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(trimTrailingDotsAndBlanks(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestNameMapping)
#include "tst_namemapping.moc"
