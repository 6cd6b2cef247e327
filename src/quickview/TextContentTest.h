#pragma once

#include <QByteArray>
#include <QString>

// The content test that tells text files from binary ones.

// How many leading bytes the test looks at.
inline constexpr qsizetype kTextTestBytes = 1024;

// The answer of the content test.
struct TTextTestResult {
    bool text = false;
    // The bytes examined hold LF line ends and no CR LF: the file is in UNIX format.
    bool unixFormat = false;
};

// The content test on a file name and the first kTextTestBytes bytes of the file (or all of
// it when shorter). Program and object extensions (".EXE.DLL.COM.OCX.VBX.DFM.BIN.OBJ.LNK")
// are never text; ".BAT.HTML.HTM" always are; otherwise a file of fewer than 3 bytes, one
// starting with "{\rtf" (any case) and one holding CR LF and no zero byte are text, and any
// other must consist of LF, CR, 0x1A and bytes from 0x20 up. The UNIX flag is worked out for
// every file the test reads, whichever rule called it text.
TTextTestResult IsTextFile(const QString& fileName, const QByteArray& head);

// The content test on a file on disk: reads its first bytes (read-only). A file that
// cannot be read is not text.
TTextTestResult IsTextFileAt(const QString& hostPath);

// The extension as the test sees it: upper case, with its dot, empty when the name has none
// or it is longer than 5 characters after the dot.
QString TextTestExtension(const QString& fileName);
