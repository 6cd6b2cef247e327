// The hex viewer widget HexEditor1 and its display menus, off-screen, on files in a temporary
// folder.

#include "platform/Win32Error.h"
#include "quickview/ui/THexEditor.h"
#include "quickview/ui/THexEditorMenus.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QtTest>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

// Each private slot runs as one test in declaration order. QTest calls init before each test and
// cleanup after it, and a slot ending in _data supplies the rows for the slot of the same name.
class TestHexEditor : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openFailuresGiveTheSystemText();
    void hostileNamesOpen_data();
    void hostileNamesOpen();
    void rowsShowOffsetsHexAndCharacters();
    void emptyFileShowsOneRow();
    void paintsWithoutCrash();
    void keysMoveTheCursor_data();
    void keysMoveTheCursor();
    void shiftExtendsTheSelection();
    void mouseClickPlacesTheCursor();
    void invalidArgumentsThrow();
    void selectedTextUsesTheTranslation();
    void searchSelectsAndScrolls();
    void searchResultsAreReported_data();
    void searchResultsAreReported();
    void fileShrunkUnderTheViewer();
    void fileBeyondTwoGiB();
    void menusFollowTheViewer();

private:
    QString WriteFile(const QString& name, const QByteArray& content);
    QByteArray Thousand() const;

    // Created once in initTestCase and kept for the whole run.
    std::unique_ptr<TestEnvironment> FEnv;
    // One temporary folder is shared by every test. QTemporaryDir removes it with its contents
    // when it is destroyed at the end of the run, so files left behind by a failed test do not
    // persist.
    std::unique_ptr<QTemporaryDir> FDir;
    // Replaced before every test, so each test starts from the viewer's defaults: 16 bytes per
    // line, 2 bytes per column, decimal offsets and the Ansi translation.
    std::unique_ptr<THexEditor> FEditor;
};

void TestHexEditor::initTestCase() {
    FEnv = std::make_unique<TestEnvironment>();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TestHexEditor::init() {
    FEditor = std::make_unique<THexEditor>();
    // A fixed size gives the viewport known dimensions. VisibleRows, the horizontal scroll check
    // and the mouse coordinates all depend on them.
    FEditor->resize(700, 300);
}

void TestHexEditor::cleanup() {
    // Dropping the viewer here keeps an open file, a selection or a changed setting from reaching
    // the next test.
    FEditor.reset();
}

QString TestHexEditor::WriteFile(const QString& name, const QByteArray& content) {
    const QString path = FDir->filePath(name);
    QFile file(path);
    // QVERIFY can only return from a void function, so this value-returning helper uses qFatal. A
    // write failure therefore stops the whole run instead of one test.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// 1000 bytes starting "ABCDEFGHIJKLMNOP" and a line feed.
QByteArray TestHexEditor::Thousand() const {
    // 1000 bytes make 62 full rows of 16 plus a last row of 8, which the row and key tests rely
    // on.
    QByteArray content(1000, 'z');
    // Seventeen bytes are replaced: A to P fill row 0, and the line feed becomes byte 16, the
    // first byte of row 1.
    content.replace(0, 17, "ABCDEFGHIJKLMNOP\n");
    return content;
}

void TestHexEditor::openFailuresGiveTheSystemText() {
    // A good file is opened first, so the failing open below must also drop it, not keep showing
    // it.
    QVERIFY(FEditor->Open(WriteFile("first", "abc"), nullptr));
    QString error;
    QVERIFY(!FEditor->Open(FDir->filePath("missing"), &error));
    // The message is the platform's text for the matching system error code, compared through the
    // same helper.
    QCOMPARE(error, platform::systemErrorText(platform::ERROR_FILE_NOT_FOUND));
    QVERIFY(!FEditor->IsOpen());
    QCOMPARE(FEditor->DataSize(), 0);
    QVERIFY(FEditor->FileName().isEmpty());
    // The folder itself exists but cannot be opened as a file, which reports access denied instead
    // of not found.
    QVERIFY(!FEditor->Open(FDir->path(), &error));
    QCOMPARE(error, platform::systemErrorText(platform::ERROR_ACCESS_DENIED));
}

void TestHexEditor::hostileNamesOpen_data() {
    QTest::addColumn<QByteArray>("name");
    // Names are raw bytes so that rows which are not valid in the file-name encoding can still be
    // created.
    QTest::newRow("dots") << QByteArray("...");
    QTest::newRow("trailing dot") << QByteArray("a.");
    QTest::newRow("question mark") << QByteArray("a?b");
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80.bin");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFname");
    QTest::newRow("line feed") << QByteArray("a\nb");
    QTest::newRow("not UTF-8") << QByteArray("\xE4rger.bin");
}

void TestHexEditor::hostileNamesOpen() {
    QFETCH(QByteArray, name);
    // The path is assembled as bytes, not as a QString, so the name reaches the file system
    // exactly as the row gives it.
    const QByteArray path = QFile::encodeName(FDir->path()) + '/' + name;
    {
        // The POSIX open takes the bytes unchanged. The data is 7 bytes, so the check below knows
        // the exact size to expect.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "hostile", 7), 7);
        ::close(fd);
    }
    QVERIFY(FEditor->Open(path, nullptr));
    QCOMPARE(FEditor->DataSize(), 7);
    FEditor->SetSelStart(0);
    // SelEnd is inclusive: 0 to 6 covers all 7 bytes.
    FEditor->SetSelEnd(6);
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("hostile"));
    // The QString form is opened only when the name survives a decode and re-encode unchanged.
    // Otherwise the decoded path would name a different file.
    if (QFile::encodeName(QFile::decodeName(name)) == name)
        QVERIFY(FEditor->Open(QFile::decodeName(path), nullptr));
    // Each row removes its own file. A failed check above returns early and leaves the file to the
    // temporary folder's removal.
    QCOMPARE(::unlink(path.constData()), 0);
}

void TestHexEditor::rowsShowOffsetsHexAndCharacters() {
    const QString path = WriteFile("thousand", Thousand());
    QVERIFY(FEditor->Open(path, nullptr));
    QVERIFY(FEditor->IsOpen());
    QCOMPARE(FEditor->FileName(), path);
    QCOMPARE(FEditor->DataSize(), 1000);
    // 1000 / 16 = 62.5, rounded up to 63 rows.
    QCOMPARE(FEditor->RowCount(), 63);
    // The offset is right-aligned to the width of the largest row offset, 992, so 0 becomes "
    // 0:". The bytes follow in pairs per column, then two blanks, then the character column.
    QCOMPARE(FEditor->RowText(0),
             QStringLiteral("  0:4142 4344 4546 4748 494A 4B4C 4D4E 4F50  ABCDEFGHIJKLMNOP"));
    // Byte 16 is the line feed, shown as 0A in hex and as '.' in the character column.
    QCOMPARE(FEditor->RowText(1).left(11), QStringLiteral(" 16:0A7A 7A"));
    QCOMPARE(FEditor->RowText(1).right(16), QStringLiteral(".zzzzzzzzzzzzzzz"));
    // The last row holds 8 bytes; its offset column is 4 characters wide, the separator
    // included.
    QCOMPARE(FEditor->RowText(62), QStringLiteral("992:7A7A 7A7A 7A7A 7A7A") + QString(22, u' ') +
                                       QStringLiteral("zzzzzzzz") + QString(8, u' '));
    // From here each setter changes the layout of the following rows.
    FEditor->SetOffsetDisplay(odHex);
    FEditor->SetBytesPerColumn(4);
    FEditor->SetBytesPerLine(8);
    // With 8 bytes per line, row 1 starts at offset 8 and the offset is shown in hex. Four bytes
    // per column gives "494A4B4C".
    QCOMPARE(FEditor->RowText(1), QStringLiteral("x008: 494A4B4C 4D4E4F50  IJKLMNOP"));
    FEditor->SetOffsetDisplay(odNone);
    // With no offset display the row starts directly with the hex bytes.
    QCOMPARE(FEditor->RowText(0), QStringLiteral("41424344 45464748  ABCDEFGH"));
    FEditor->Close();
    QVERIFY(!FEditor->IsOpen());
    // A closed viewer still reports one row.
    QCOMPARE(FEditor->RowCount(), 1);
}

void TestHexEditor::emptyFileShowsOneRow() {
    QVERIFY(FEditor->Open(WriteFile("empty", QByteArray()), nullptr));
    QCOMPARE(FEditor->DataSize(), 0);
    QCOMPARE(FEditor->RowCount(), 1);
    // Only offset 0 exists, so the offset column is one digit wide plus the colon.
    QCOMPARE(FEditor->RowText(0).left(2), QStringLiteral("0:"));
    QCOMPARE(FEditor->RowText(0).trimmed(), QStringLiteral("0:"));
    // Grabbing forces a paint, which must succeed on an empty file.
    QVERIFY(!FEditor->grab().isNull());
    // With no bytes there is nothing to search, which the result reports as NotAvailable, not
    // NotFound.
    QCOMPARE(FEditor->Search(QStringLiteral("a"), false, false).Kind,
             THexSearchOutcome::NotAvailable);
}

void TestHexEditor::paintsWithoutCrash() {
    QVERIFY(FEditor->Open(WriteFile("paint", Thousand()), nullptr));
    FEditor->show();
    FEditor->setFocus();
    FEditor->SetSelStart(3);
    FEditor->SetSelEnd(40);
    // Widths from 1 to 256, the full range SetBytesPerLine accepts, each repainted and grabbed.
    for (const int width : {1, 16, 64, 256}) {
        FEditor->SetBytesPerLine(width);
        const QImage image = FEditor->grab().toImage();
        QVERIFY(!image.isNull());
        // Something besides the background was drawn: the navy and blue digits.
        bool drawn = false;
        // The scan stops at the first pixel that is strongly blue and barely red, which the
        // default background does not produce.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y).blue() > 100 && image.pixelColor(x, y).red() < 60;
        QVERIFY2(drawn, qPrintable(QStringLiteral("width %1").arg(width)));
    }
    QCOMPARE(FEditor->objectName(), QStringLiteral("HexEditor1"));
    // The object and accessible names are fixed strings other code looks the widget up by.
    QCOMPARE(FEditor->accessibleName(), QStringLiteral("Hexadezimale Anzeige"));
    QCOMPARE(FEditor->viewport()->cursor().shape(), Qt::IBeamCursor);
}

void TestHexEditor::keysMoveTheCursor_data() {
    QTest::addColumn<qint64>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("to");
    // Key, modifiers and offsets are stored as plain ints and qint64 so they can sit in QTest data
    // columns.
    const int none = Qt::NoModifier;
    QTest::newRow("right") << qint64(0) << int(Qt::Key_Right) << none << qint64(1);
    QTest::newRow("left at start stays") << qint64(0) << int(Qt::Key_Left) << none << qint64(0);
    // Down adds one row of 16 bytes: 5 + 16 = 21.
    QTest::newRow("down") << qint64(5) << int(Qt::Key_Down) << none << qint64(21);
    QTest::newRow("up in first row stays") << qint64(5) << int(Qt::Key_Up) << none << qint64(5);
    QTest::newRow("up") << qint64(21) << int(Qt::Key_Up) << none << qint64(5);
    // Home and End stay inside the cursor's row: byte 21 is in row 16..31.
    QTest::newRow("home") << qint64(21) << int(Qt::Key_Home) << none << qint64(16);
    QTest::newRow("end") << qint64(21) << int(Qt::Key_End) << none << qint64(31);
    // The last row holds only bytes 992..999, so End stops at 999, not at 1007.
    QTest::newRow("end of last row") << qint64(993) << int(Qt::Key_End) << none << qint64(999);
    QTest::newRow("ctrl end") << qint64(21) << int(Qt::Key_End) << int(Qt::ControlModifier)
                              << qint64(999);
    QTest::newRow("ctrl home") << qint64(500) << int(Qt::Key_Home) << int(Qt::ControlModifier)
                               << qint64(0);
    QTest::newRow("right at end stays") << qint64(999) << int(Qt::Key_Right) << none << qint64(999);
    // Page Down from 990 would go past the data and is clamped to the last byte, 999.
    QTest::newRow("page down at end")
        << qint64(990) << int(Qt::Key_PageDown) << none << qint64(999);
}

void TestHexEditor::keysMoveTheCursor() {
    QFETCH(qint64, from);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, to);
    QVERIFY(FEditor->Open(WriteFile("keys", Thousand()), nullptr));
    FEditor->show();
    // Setting only SelStart places the cursor with no selection.
    FEditor->SetSelStart(from);
    // The spy is created after setup, so it counts only changes caused by the key press.
    QSignalSpy changed(FEditor.get(), &THexEditor::StateChanged);
    QTest::keyClick(FEditor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FEditor->CursorPos(), to);
    QCOMPARE(FEditor->SelStart(), to);
    QVERIFY(!FEditor->HasSelection());
    // A key that cannot move the cursor emits no StateChanged.
    QCOMPARE(changed.count(), from == to ? 0 : 1);
    // The cursor's row is on screen.
    QVERIFY(to / 16 >= FEditor->TopRow());
    QVERIFY(to / 16 < FEditor->TopRow() + FEditor->VisibleRows());
}

void TestHexEditor::shiftExtendsTheSelection() {
    QVERIFY(FEditor->Open(WriteFile("shift", Thousand()), nullptr));
    FEditor->show();
    // The selection anchor stays at byte 2 while Shift moves the other end.
    FEditor->SetSelStart(2);
    QTest::keyClick(FEditor.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(FEditor.get(), Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(FEditor->HasSelection());
    QCOMPARE(FEditor->SelStart(), 2);
    // SelEnd follows the cursor and is inclusive, so 2..4 selects the three bytes "CDE".
    QCOMPARE(FEditor->SelEnd(), 4);
    QCOMPARE(FEditor->CursorPos(), 4);
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("CDE"));
    // Shift+Home moves the cursor and SelEnd to 0 while the anchor stays at 2, giving bytes 0..2.
    QTest::keyClick(FEditor.get(), Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("ABC"));
    QTest::keyClick(FEditor.get(), Qt::Key_Right);
    QVERIFY(!FEditor->HasSelection());
    // On wide lines the cursor's cell is scrolled into view sideways.
    FEditor->SetBytesPerLine(256);
    QScrollBar* bar = FEditor->horizontalScrollBar();
    QTest::keyClick(FEditor.get(), Qt::Key_End);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(FEditor.get(), Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    FEditor->SetBytesPerLine(16);
    // -1 is the value SelEnd holds when nothing is selected.
    QCOMPARE(FEditor->SelEnd(), -1);
    QVERIFY(FEditor->SelectedBytes().isEmpty());
}

void TestHexEditor::mouseClickPlacesTheCursor() {
    QVERIFY(FEditor->Open(WriteFile("mouse", Thousand()), nullptr));
    FEditor->show();
    // Waiting for exposure gives the viewport its final size before the row height is derived from
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(FEditor.get()));
    const QString row = FEditor->RowText(1);
    // Click positions assume every character cell is as wide as 'w'.
    const int charWidth = FEditor->fontMetrics().horizontalAdvance(u'w');
    // This is the pixel height of one row, taken as viewport height over visible rows.
    const int rowHeight = FEditor->viewport()->height() / FEditor->VisibleRows();
    QSignalSpy changed(FEditor.get(), &THexEditor::StateChanged);
    // The hex cell of byte 16 + 3 in the second row, then the character cell of byte 16 + 5.
    const int hexX = int(row.indexOf(QStringLiteral("7A7A 7A7A"))) + 2;
    // Each click hits the middle of its character cell, in the middle of row 1.
    QTest::mouseClick(FEditor->viewport(), Qt::LeftButton, {},
                      QPoint(hexX * charWidth + charWidth / 2, rowHeight + rowHeight / 2));
    QCOMPARE(FEditor->CursorPos(), 19);
    // The last 16 characters of the row are the character column, so index size - 16 + 5 is byte
    // 16 + 5 = 21.
    const int charX = int(row.size()) - 16 + 5;
    QTest::mouseClick(FEditor->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(charX * charWidth + charWidth / 2, rowHeight + rowHeight / 2));
    QCOMPARE(FEditor->SelStart(), 19);
    QCOMPARE(FEditor->SelEnd(), 21);
    // Each of the two clicks changed the state once.
    QCOMPARE(changed.count(), 2);
    // Dragging above the view selects up into the row above the top one.
    QTest::mousePress(FEditor->viewport(), Qt::LeftButton, {},
                      QPoint(hexX * charWidth + charWidth / 2, 2 * rowHeight + rowHeight / 2));
    QCOMPARE(FEditor->CursorPos(), 35);
    // The move event is built by hand so it reports the left button as held and lies 3 pixels
    // above the viewport.
    QMouseEvent drag(QEvent::MouseMove, QPointF(hexX * charWidth + charWidth / 2, -3),
                     FEditor->viewport()->mapToGlobal(QPointF(0, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(FEditor->viewport(), &drag);
    QCOMPARE(FEditor->SelStart(), 35);
    QCOMPARE(FEditor->SelEnd(), 3);
    // The selection runs from byte 3 up to the anchor at 35: 35 - 3 + 1 = 33 bytes.
    QCOMPARE(FEditor->SelectedBytes().size(), 33);
}

void TestHexEditor::invalidArgumentsThrow() {
    QVERIFY(FEditor->Open(WriteFile("args", "abcd"), nullptr));
    // The lambda returns the exception's what() text, or an empty string when the call does not
    // throw.
    const auto message = [](const std::function<void()>& call) -> QString {
        try {
            call();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    // The file holds 4 bytes, so valid positions are 0..3; both 4 and -1 are refused.
    QCOMPARE(message([&] { FEditor->SetSelStart(4); }), QStringLiteral("Invalid SelStart"));
    QCOMPARE(message([&] { FEditor->SetSelStart(-1); }), QStringLiteral("Invalid SelStart"));
    QCOMPARE(message([&] { FEditor->SetSelEnd(4); }), QStringLiteral("Invalid SelEnd"));
    QCOMPARE(message([&] { FEditor->SetBytesPerLine(0); }),
             QStringLiteral("Invalid BytesPerLine argument"));
    QCOMPARE(message([&] { FEditor->SetBytesPerLine(257); }),
             QStringLiteral("Invalid BytesPerLine argument"));
    // A refused value leaves the previous setting, 16, in place.
    QCOMPARE(FEditor->BytesPerLine(), 16);
    QCOMPARE(message([&] { FEditor->SetBytesPerLine(256); }), QString());
    QCOMPARE(FEditor->BytesPerLine(), 256);
    // 3 is the last byte of the 4-byte file, so it is accepted.
    QCOMPARE(message([&] { FEditor->SetSelEnd(3); }), QString());
    // The first two statements must not throw. After Close the data is empty, so even position 0
    // is out of range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, FEditor->SetSelStart(0); FEditor->Close();
                             FEditor->SetSelStart(0));
}

void TestHexEditor::selectedTextUsesTheTranslation() {
    QVERIFY(
        FEditor->Open(WriteFile("ebcdic", QByteArray("\xC8\x85\x93\x93\x96\x25\x4A")), nullptr));
    FEditor->SetSelStart(0);
    FEditor->SetSelEnd(6);
    // The default translation turns these bytes into the Unicode characters given here.
    QCOMPARE(FEditor->SelectedText(), QStringLiteral("\u00C8\u2026\u201C\u201C\u2013%J"));
    FEditor->SetTranslation(ttEBCDIC);
    // Under EBCDIC the same bytes read "Hello" followed by two dots.
    QCOMPARE(FEditor->SelectedText(), QStringLiteral("Hello.."));
    QCOMPARE(FEditor->RowText(0).right(16), QStringLiteral("Hello..         "));
    // The translation changes only the text; SelectedBytes still returns the raw bytes.
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("\xC8\x85\x93\x93\x96\x25\x4A"));
}

void TestHexEditor::searchSelectsAndScrolls() {
    // The two targets lie far from the start and from each other, so each hit must scroll the
    // view.
    QByteArray content(200000, '.');
    content.replace(150000, 5, "Ziel ");
    content.replace(190000, 5, "ziel ");
    QVERIFY(FEditor->Open(WriteFile("search", content), nullptr));
    FEditor->show();
    QSignalSpy changed(FEditor.get(), &THexEditor::StateChanged);
    // With the two flags false, "ZIEL" matches "Ziel" regardless of case.
    THexSearchResult result = FEditor->Search(QStringLiteral("ZIEL"), false, false);
    QCOMPARE(result.Kind, THexSearchOutcome::Found);
    // The found range is reported backwards: SelStart is the last byte of the match, SelEnd the
    // first.
    QCOMPARE(FEditor->SelStart(), 150003);
    QCOMPARE(FEditor->SelEnd(), 150000);
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("Ziel"));
    QVERIFY(changed.count() >= 1);
    // The match's row, 150000 / 16 = 9375, must lie within the visible rows.
    QVERIFY(150000 / 16 >= FEditor->TopRow());
    QVERIFY(150000 / 16 < FEditor->TopRow() + FEditor->VisibleRows());
    // A repeated search continues after the current selection and finds the lower-case "ziel".
    result = FEditor->Search(QStringLiteral("ZIEL"), false, false);
    QCOMPARE(FEditor->SelEnd(), 190000);
    result = FEditor->Search(QStringLiteral("ZIEL"), false, false);
    // No further match remains after 190000.
    QCOMPARE(result.Kind, THexSearchOutcome::NotFound);
    QCOMPARE(result.Message, QStringLiteral("Gesuchter Text \"ZIEL\" nicht gefunden."));
    // After NotFound the cursor returns to 0 with no selection and the view scrolls back to the
    // top.
    QCOMPARE(FEditor->CursorPos(), 0);
    QVERIFY(!FEditor->HasSelection());
    QCOMPARE(FEditor->TopRow(), 0);
    // With both flags false only the lower-case occurrence at 190000 matches, not "Ziel" at
    // 150000.
    QCOMPARE(FEditor->Find("ziel", false, false, 199999, 0), 190000);
}

void TestHexEditor::searchResultsAreReported_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    // The expected log lists one tab-separated line per event; a not-found result writes a beep
    // and an information message.
    QTest::newRow("not found") << QStringLiteral("zz")
                               << QStringLiteral("BEEP\tDefault\nMSG\tInformation\tOK,Help\t280\t"
                                                 "Gesuchter Text \"zz\" nicht gefunden.\n");
    QTest::newRow("odd") << QStringLiteral("X'414'")
                         << QStringLiteral("MSG\tError\tOK,Help\t280\tLänge der eingegebenen "
                                           "Hex-Zeichenkette ist ungerade.\n");
    QTest::newRow("empty") << QString()
                           << QStringLiteral("MSG\tError\tOK,Help\t280\tZu suchender Text ist "
                                             "leer.\n");
    // A found result writes nothing, so the log compares as empty.
    QTest::newRow("found") << QStringLiteral("bc") << QString();
}

void TestHexEditor::searchResultsAreReported() {
    QFETCH(QString, text);
    QFETCH(QString, log);
    QVERIFY(FEditor->Open(WriteFile("report", "abcd"), nullptr));
    const QString logPath = FDir->filePath("automation.log");
    // The log from a previous row is removed so this row compares only its own output.
    QFile::remove(logPath);
    // The variable names the file the report is written to, which this test reads back.
    qputenv("NORVANE_AUTOMATION", QFile::encodeName(logPath));
    THexEditor::ReportSearchResult(FEditor->Search(text, false, false), FEditor.get());
    // The variable is cleared at once so no later report writes to the log.
    qunsetenv("NORVANE_AUTOMATION");
    QFile written(logPath);
    // A log that was never created compares as an empty string.
    QCOMPARE(written.open(QIODevice::ReadOnly) ? QString::fromUtf8(written.readAll()) : QString(),
             log);
}

void TestHexEditor::fileShrunkUnderTheViewer() {
    // 200000 bytes of 'a' give rows far beyond the first 100 bytes that remain after the shrink.
    const QString path = WriteFile("shrunk", QByteArray(200000, 'a'));
    QVERIFY(FEditor->Open(path, nullptr));
    FEditor->show();
    // This paint reads the rows near the start of the file while it still has its full size.
    QVERIFY(!FEditor->grab().isNull());
    QVERIFY(QFile::resize(path, 100));
    // Rows far from the window read the file again and find nothing there.
    const qint64 lastRow = FEditor->RowCount() - 1;
    // Bytes that can no longer be read show as '?' in both the character and hex columns.
    QCOMPARE(FEditor->RowText(lastRow).right(16), QString(16, u'?'));
    QVERIFY(FEditor->RowText(lastRow).contains(QStringLiteral("???? ????")));
    // Position 199990 is still valid because the viewer keeps the size it opened with.
    FEditor->SetSelStart(199990);
    QVERIFY(!FEditor->grab().isNull());
    FEditor->SetSelEnd(199999);
    // A selection lying wholly in the lost part yields no bytes and no text.
    QVERIFY(FEditor->SelectedBytes().isEmpty());
    QVERIFY(FEditor->SelectedText().isEmpty());
    // The search starts after the selection near the end, where no bytes remain.
    QCOMPARE(FEditor->Search(QStringLiteral("aa"), false, false).Kind, THexSearchOutcome::NotFound);
    FEditor->SetSelStart(0);
    FEditor->SetSelEnd(3);
    // The first 100 bytes are still on disk, so 0..3 reads "aaaa".
    QCOMPARE(FEditor->SelectedBytes(), QByteArray("aaaa"));
}

void TestHexEditor::fileBeyondTwoGiB() {
    // (5LL << 30) is 5368709120, which does not fit in 32 bits; 5 more bytes hold the marker.
    const qint64 size = (5LL << 30) + 5;
    const QString path = FDir->filePath("sparse");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize extends the file without writing the bytes before the marker, which read back as
        // zeros.
        QVERIFY(file.resize(size));
        QVERIFY(file.seek(size - 5));
        QCOMPARE(file.write("Ende!"), 5);
    }
    QVERIFY(FEditor->Open(path, nullptr));
    FEditor->show();
    QCOMPARE(FEditor->DataSize(), size);
    // Ctrl+End jumps to the last byte, size - 1.
    QTest::keyClick(FEditor.get(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(FEditor->CursorPos(), size - 1);
    const qint64 lastRow = FEditor->RowCount() - 1;
    // The last row starts at 5368709120 with 5 bytes. Their hex "456E 6465 21" is 12 of the 39
    // characters of a full row: 27 missing plus the 2-blank gap give 29. "Ende!" and 11 blanks
    // fill the 16-character column.
    QCOMPARE(FEditor->RowText(lastRow), QStringLiteral("5368709120:456E 6465 21") +
                                            QString(29, u' ') + QStringLiteral("Ende!") +
                                            QString(11, u' '));
    QVERIFY(!FEditor->grab().isNull());
    // One byte per row gives more rows than a scroll bar counts: its ends still reach the
    // file's ends.
    FEditor->SetBytesPerLine(1);
    QScrollBar* bar = FEditor->verticalScrollBar();
    // The cursor is still on the last byte, so the view sits at the bottom and the bar at its
    // maximum.
    QCOMPARE(bar->value(), bar->maximum());
    // The last visible row is the file's last row.
    QCOMPARE(FEditor->TopRow() + FEditor->VisibleRows(), size);
    bar->setValue(bar->maximum() / 2);
    // The middle of the bar must map to within a thousandth of the file of the middle row.
    QVERIFY(qAbs(FEditor->TopRow() - size / 2) < size / 1000);
    bar->setValue(0);
    QCOMPARE(FEditor->TopRow(), 0);
    // At one byte per line the offset is padded to the 10 digits of the largest offset; byte 0 is
    // zero, shown as '.'.
    QCOMPARE(FEditor->RowText(0), QStringLiteral("         0:00 ."));
    FEditor->Close();
    // The 5 GiB sparse file is removed explicitly rather than left in the temporary folder until
    // the end of the run.
    QVERIFY(QFile::remove(path));
}

void TestHexEditor::menusFollowTheViewer() {
    // The menus read their checks from this editor and apply choices to it.
    THexEditorMenus menus(FEditor.get());
    QMenu popup;
    // The same menu object fills both a popup and a main menu; each gets the same four submenus.
    menus.FillMenu(&popup);
    QMenu mainMenu;
    menus.FillMenu(&mainMenu);
    QCOMPARE(mainMenu.actions().size(), 4);
    QStringList titles;
    for (QAction* action : popup.actions())
        titles << action->text();
    QCOMPARE(titles,
             (QStringList{"&Kodierung", "&Offsetanzeige", "&Zeilenbreite", "&Spaltenbreite"}));
    QStringList names;
    for (QAction* action : menus.Actions())
        names << action->objectName() + u'=' + action->text();
    QCOMPARE(names,
             (QStringList{"TransAnsi=&Ansi", "TransAscii7=Ascii &7 Bit", "TransDOS8=&DOS 8 Bit",
                          "TransMAC=&Mac", "TransEBCDIC=&EBCDIC ", "OffsHex=&Hexadezimal",
                          "OffsDec=&Dezimal", "OffsNone=&Keine Anzeige", "HexWidth16=16 Bytes",
                          "HexWidth24=24 Bytes", "HexWidth32=32 Bytes", "HexWidth48=48 Bytes",
                          "HexWidth64=64 Bytes", "HexCol1=1 Byte", "HexCol2=2 Bytes",
                          "HexCol4=4 Bytes"}));
    // The checked entries follow the fresh editor's defaults.
    QVERIFY(menus.Action("TransAnsi")->isChecked());
    QVERIFY(menus.Action("OffsDec")->isChecked());
    QVERIFY(menus.Action("HexWidth16")->isChecked());
    QVERIFY(menus.Action("HexCol2")->isChecked());

    // SettingChanged carries the setting's name and its new value, recorded for each triggered
    // action.
    QSignalSpy chosen(&menus, &THexEditorMenus::SettingChanged);
    menus.Action("TransDOS8")->trigger();
    menus.Action("OffsNone")->trigger();
    menus.Action("HexWidth48")->trigger();
    menus.Action("HexCol4")->trigger();
    // Triggering an action applies its value to the editor as well as emitting the signal.
    QCOMPARE(FEditor->Translation(), ttDos8);
    QCOMPARE(FEditor->OffsetDisplay(), odNone);
    QCOMPARE(FEditor->BytesPerLine(), 48);
    QCOMPARE(FEditor->BytesPerColumn(), 4);
    QCOMPARE(chosen.count(), 4);
    const auto setting = [&](int i) {
        return chosen.at(i).at(0).toString() + u'=' + chosen.at(i).at(1).toString();
    };
    // Enum settings are emitted as their integer value, numbers as they are.
    QCOMPARE(setting(0), QStringLiteral("Translation=1"));
    QCOMPARE(setting(1), QStringLiteral("OffsetDisplay=3"));
    QCOMPARE(setting(2), QStringLiteral("BytesPerLine=48"));
    QCOMPARE(setting(3), QStringLiteral("BytesPerCol=4"));

    // Changes made elsewhere (the stored settings) move the checks; a value without an
    // entry leaves its group unchecked.
    FEditor->SetTranslation(ttEBCDIC);
    FEditor->SetOffsetDisplay(odOctal);
    // odOctal and 20 bytes have no menu entry, so their groups show no check at all.
    FEditor->SetBytesPerLine(20);
    QVERIFY(menus.Action("TransEBCDIC")->isChecked());
    QVERIFY(!menus.Action("TransDOS8")->isChecked());
    for (const char* name : {"OffsHex", "OffsDec", "OffsNone", "HexWidth48", "HexWidth16"})
        QVERIFY2(!menus.Action(name)->isChecked(), name);
    FEditor->SetBytesPerLine(24);
    QVERIFY(menus.Action("HexWidth24")->isChecked());
    // Setting values on the editor itself moves the checks but emits no SettingChanged.
    QCOMPARE(chosen.count(), 4);
}

QTEST_MAIN(TestHexEditor)
#include "tst_hexeditor.moc"
