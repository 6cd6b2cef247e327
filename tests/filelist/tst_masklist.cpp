/*
 * Table-driven QTest cases pin down three behaviours of TMaskList: how it matches a file name
 * against a semicolon-separated list of wildcard masks, how Normalize turns typed text into such a
 * list, and when MatchesAll reports that a list lets any name through. matches_data and
 * normalize_data feed rows to matches and normalize. Each of those builds one object or calls
 * Normalize once per row and compares a single result. The last two slots check a raw list against
 * its normalized form and exercise the match-all shortcut directly.
 */
#include "filelist/TMaskList.h"

#include <QTest>

class TestMaskList : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the raw list text, one name and whether some mask in the list must accept the
    // whole name.
    void matches_data() {
        QTest::addColumn<QString>("masks");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");

        QTest::newRow("star matches all") << "*"
                                          << "anything.at.all" << true;
        // "*.*" also takes a name with no dot at all, so it acts like "*".
        QTest::newRow("star dot star, no dot in name") << "*.*"
                                                       << "README" << true;
        // Empty text is a list that matches everything, unlike "a;;" below, where empty masks
        // beside a real one add nothing.
        QTest::newRow("empty list matches all") << ""
                                                << "x" << true;
        QTest::newRow("extension") << "*.txt"
                                   << "a.txt" << true;
        // A mask must consume the whole name: "*.txt" against "a.txt.bak" leaves ".bak" unmatched.
        QTest::newRow("extension not at end") << "*.txt"
                                              << "a.txt.bak" << false;
        QTest::newRow("case-insensitive") << "*.TXT"
                                          << "Notes.Txt" << true;
        // Case folding here goes beyond ASCII, unlike Normalize, which lower-cases only ASCII
        // letters.
        QTest::newRow("locale lower case") << "Ä*"
                                           << "ärger.txt" << true;
        // Host bytes that are not UTF-8 stay themselves under case folding: "A\x81" never
        // takes "A\x82" (Qt's own lower-casing turns both into U+FFFD).
        QTest::newRow("raw byte after a letter")
            << QStringLiteral("A") + QChar(char16_t(0xDC81))
            << QStringLiteral("a") + QChar(char16_t(0xDC82)) << false;
        QTest::newRow("raw byte after a letter, same byte")
            << QStringLiteral("A") + QChar(char16_t(0xDC81)) + QStringLiteral("*")
            << QStringLiteral("a") + QChar(char16_t(0xDC81)) + QStringLiteral(".txt") << true;
        // A mask ending in "." means "no extension": "*." takes "Makefile" but rejects "a.txt".
        QTest::newRow("star dot: no extension") << "*."
                                                << "Makefile" << true;
        QTest::newRow("star dot: with extension") << "*."
                                                  << "a.txt" << false;
        // A plain mask without a dot does not take the dotless name of the same letters, while
        // "readme." in the next row does.
        QTest::newRow("plain mask, dot left over") << "readme"
                                                   << "README" << false;
        QTest::newRow("plain mask with dot") << "readme."
                                             << "README" << true;
        QTest::newRow("plain mask equal") << "a.txt"
                                          << "A.TXT" << true;
        QTest::newRow("question mark one char") << "?.txt"
                                                << "a.txt" << true;
        QTest::newRow("question mark not two") << "?.txt"
                                               << "ab.txt" << false;
        // "?" needs exactly one character and does not match an empty rest: after "a" matches, "c"
        // must meet "c" with "?" still unfilled.
        QTest::newRow("question mark at end of name") << "a?c"
                                                      << "ac" << false;
        // The stars take "xx" and "yy", and the final "." accepts that "axxbyyc" has no extension
        // left.
        QTest::newRow("stars in order") << "a*b*c."
                                        << "axxbyyc" << true;
        // Literals must appear in mask order: in "acb" no "b" follows the "c" that the first star
        // could reach.
        QTest::newRow("stars out of order") << "a*b*c"
                                            << "acb" << false;
        // A trailing star takes the rest of the name, dots included.
        QTest::newRow("trailing star pending") << "a*"
                                               << "abc.def" << true;
        // A star takes as much as the rest of the mask needs, not just up to the first
        // occurrence of the next literal.
        QTest::newRow("star over dots") << "*.???"
                                        << "photo.2020.jpg" << true;
        // The star must take "bx" so that the mask's "b" meets the second b and "?" takes "z";
        // stopping at the first "b" fails.
        QTest::newRow("star before single") << "a*b?.txt"
                                            << "abxbz.txt" << true;
        QTest::newRow("star then literal twice") << "*x*.txt"
                                                 << "x1x2.txt" << true;
        QTest::newRow("star over dots, too long") << "*.???"
                                                  << "photo.jpeg" << false;
        QTest::newRow("second mask") << "*.txt;*.doc"
                                     << "a.doc" << true;
        // The raw list does not trim blanks, so the second mask is " *.doc" with a leading blank.
        QTest::newRow("mask with blank") << "*.txt; *.doc"
                                         << "a.doc" << false;
        // Empty masks left by a trailing or doubled separator are skipped.
        QTest::newRow("trailing separator") << "*.txt;"
                                            << "a.txt" << true;
        QTest::newRow("empty mask between separators") << "*.txt;;*.doc"
                                                       << "a.doc" << true;
        // Skipped empty masks do not count as match-all when a real mask is present.
        QTest::newRow("only empty masks") << "a;;"
                                          << "x" << false;
        // A mask that appears twice changes nothing; a later mask still gets its turn.
        QTest::newRow("repeated masks") << "*.c;*.c;*.h"
                                        << "x.h" << true;
        // Only the ASCII "*" and "?" are wildcards: brackets and the characters a host name
        // maps into the private use area are literal.
        QTest::newRow("brackets are literal") << "*[1].txt"
                                              << "a1.txt" << false;
        // Brackets are not a character class, so "b[1].txt" matches them literally.
        QTest::newRow("brackets match themselves") << "*[1].txt"
                                                   << "b[1].txt" << true;
        QTest::newRow("mapped question mark is literal")
            << QStringLiteral("a\uF03Fb") << "axb" << false;
        QTest::newRow("mapped question mark matches itself")
            << QStringLiteral("a\uF03Fb.txt") << QStringLiteral("A\uF03FB.TXT") << true;
        QTest::newRow("mapped star is literal") << QStringLiteral("\uF02A.txt") << "a.txt" << false;
        // "?" takes one mapped character, just as it takes any other single character.
        QTest::newRow("question mark takes a mapped character")
            << "a?b.txt" << QStringLiteral("a\uF03Fb.txt") << true;
        // The emoji is two UTF-16 units in the QString, yet "?" takes it as one character.
        QTest::newRow("question mark takes an emoji")
            << "?.txt" << QStringLiteral("\U0001F600.txt") << true;
        // A leading byte order mark is not stripped; it fills the "?".
        QTest::newRow("byte order mark is a character")
            << "?a.txt" << QStringLiteral("\uFEFFa.txt") << true;
        QTest::newRow("question mark takes a line feed") << "a?b.txt"
                                                         << "a\nb.txt" << true;
        // A list made only of separators behaves like empty text and matches everything.
        QTest::newRow("only separators") << ";"
                                         << "x" << true;
        QTest::newRow("only separators, twice") << ";;"
                                                << "x" << true;
    }
    // Builds the list from the row's text and compares Matches against the expected flag.
    void matches() {
        QFETCH(QString, masks);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(TMaskList(masks).Matches(name), expected);
    }

    // Rows show that Normalize trims, splits on blanks, commas and semicolons, collapses runs of
    // separators, joins with ";" and lower-cases ASCII; text without any mask becomes "*.*".
    void normalize_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QTest::newRow("blanks and comma") << "  *.txt, *.doc  "
                                          << "*.txt;*.doc";
        QTest::newRow("empty") << ""
                               << "*.*";
        QTest::newRow("only blanks") << "   "
                                     << "*.*";
        QTest::newRow("runs of separators") << "*.TXT ;; , *.Doc"
                                            << "*.txt;*.doc";
        // A blank inside the text separates masks, so "A B,C" yields three masks.
        QTest::newRow("blank separates") << "A B,C"
                                         << "a;b;c";
        // "Ä" stays upper case; only ASCII letters are lowered.
        QTest::newRow("only ASCII lower-cased") << "ÄRGER.TXT"
                                                << "Ärger.txt";
        // A single trailing ";" survives, while runs between masks are collapsed.
        QTest::newRow("trailing separator kept") << "*.c;"
                                                 << "*.c;";
        QTest::newRow("only a separator") << ";"
                                          << "*.*";
        QTest::newRow("only separators") << " ;, ;"
                                         << "*.*";
    }
    void normalize() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TMaskList::Normalize(text), expected);
    }

    // The blank after the comma only separates when the text goes through Normalize.
    void normalizedTextMatchesWhatTheRawListDoesNot() {
        // Normalize turns this into "*.txt;*.doc" (see the first normalize row), which drops the
        // blank that the raw list below keeps in " *.doc".
        const QString typed = QStringLiteral(" *.txt, *.doc ");
        QVERIFY(TMaskList(TMaskList::Normalize(typed)).Matches(QStringLiteral("a.doc")));
        QVERIFY(!TMaskList(QStringLiteral("*.txt; *.doc")).Matches(QStringLiteral("a.doc")));
    }

    // MatchesAll is true for a default list, "*.*", any list containing a bare "*", and lists made
    // only of separators; "*.txt" alone is false.
    void matchesAllShortcut() {
        QVERIFY(TMaskList().MatchesAll());
        QVERIFY(TMaskList(QStringLiteral("*.*")).MatchesAll());
        QVERIFY(TMaskList(QStringLiteral("*.txt;*")).MatchesAll());
        QVERIFY(!TMaskList(QStringLiteral("*.txt")).MatchesAll());
        QVERIFY(TMaskList(QStringLiteral(";")).MatchesAll());
        QVERIFY(TMaskList(QStringLiteral(";;")).MatchesAll());
    }
};

// GUI-less main: mask matching needs no widgets.
QTEST_GUILESS_MAIN(TestMaskList)
#include "tst_masklist.moc"
