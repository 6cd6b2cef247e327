/*
 * Tells text files from binary ones by extension and by the first kTextTestBytes bytes.
 * IsTextFileAt reads those bytes from a regular file and hands them to IsTextFile. IsTextFile
 * rules out program extensions, accepts batch and HTML ones, and otherwise judges the bytes. The
 * UNIX-format flag comes from the same bytes.
 */
#include "quickview/TextContentTest.h"

#include <QFile>
#include <QFileInfo>

namespace {

bool occursIn(const QString& ext, QLatin1StringView list) {
    // The lists are dot-separated runs, so ".BA" would match inside ".BAT": compare whole
    // entries only.
    return !ext.isEmpty() && (list + QLatin1StringView(".")).contains(ext + u'.');
}

bool isAcceptedByte(unsigned char b) {
    // 0x1A passes besides LF and CR. Any other byte below 0x20, tab included, makes the file
    // binary.
    return b == '\n' || b == '\r' || b == 0x1A || b >= 0x20;
}

bool holdsOnlyTextBytes(const QByteArray& head) {
    for (const char ch : head) {
        if (!isAcceptedByte(static_cast<unsigned char>(ch)))
            return false;
    }
    return true;
}

bool isUnixFormat(const QByteArray& head) {
    // A single CR LF anywhere marks the file as not UNIX, even when other lines end in LF alone.
    return head.contains('\n') && !head.contains("\r\n");
}

bool textByContent(const QByteArray& head) {
    // Two bytes or fewer, an empty file included, count as text.
    if (head.size() < 3)
        return true;
    if (head.left(5).toUpper() == "{\\RTF")
        return true;
    // CR LF line ends without a zero byte accept the file even when it holds other control bytes.
    if (head.contains("\r\n") && !head.contains('\0'))
        return true;
    return holdsOnlyTextBytes(head);
}

} // namespace

QString TextTestExtension(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // name.size() - dot - 1 counts the characters after the dot: "a.config" has 6 and gives an
    // empty extension.
    if (dot < 0 || name.size() - dot - 1 > 5)
        return {};
    return name.mid(dot).toUpper();
}

TTextTestResult IsTextFile(const QString& fileName, const QByteArray& head) {
    const QByteArray bytes = head.left(kTextTestBytes);
    const QString ext = TextTestExtension(fileName);
    // This is decided before the bytes are looked at, so even an empty program file is not text.
    if (ext.size() >= 4 && occursIn(ext, QLatin1StringView(".EXE.DLL.COM.OCX.VBX.DFM.BIN.OBJ.LNK")))
        return {false, false};
    // The flag is worked out before the extension rules, so the batch and HTML answer carries it
    // too.
    const bool unix = isUnixFormat(bytes);
    if (occursIn(ext, QLatin1StringView(".BAT.HTML.HTM")))
        return {true, unix};
    return {textByContent(bytes), unix};
}

TTextTestResult IsTextFileAt(const QString& hostPath) {
    // Only regular files: opening a FIFO or a device would block or have effects.
    if (!QFileInfo(hostPath).isFile())
        return {false, false};
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return {false, false};
    // A short file gives fewer bytes. IsTextFile trims to kTextTestBytes itself, so both entry
    // points judge the same amount.
    return IsTextFile(hostPath, file.read(kTextTestBytes));
}
