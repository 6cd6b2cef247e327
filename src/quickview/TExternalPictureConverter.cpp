/*
 * Runs an external picture program to turn a picture into PNG bytes. The program path is resolved
 * once, at construction. Each Convert puts a link with a random name to the picture in the
 * temporary folder and asks for a fresh temporary PNG path. It then runs the program with those
 * two paths and reads the PNG back. The temporary PNG is removed in Convert, and the link is
 * removed by its guard when Convert returns; every failure returns an empty array with a reason.
 */
#include "quickview/TExternalPictureConverter.h"

#include "platform/FileSystemOps.h"
#include "platform/Launcher.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// A blank setting yields an empty path, which makes Available false.
QByteArray ProgramPath(const QString& program) {
    if (program.trimmed().isEmpty())
        return {};
    QByteArray host = QFile::encodeName(program.trimmed());
    // A relative text holding a backslash is taken as a Windows path; if it cannot be translated,
    // no converter is set up.
    if (!host.startsWith('/') && program.contains(u'\\')) {
        const std::optional<QByteArray> translated = platform::toHostPath(program.trimmed());
        if (!translated)
            return {};
        host = *translated;
    }
    return platform::findProgram(host);
}

// The extension of the picture (letters and digits only), so the converter, which may go by
// the name, sees what kind of picture it gets.
QByteArray SafeExtension(const QByteArray& hostPath) {
    // Without any '/' lastIndexOf gives -1, so the whole path is the name.
    const QByteArray name = hostPath.mid(hostPath.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    QByteArray extension;
    // With no dot the slice is empty and "bin" is used. For example "/p/Foto.JPEG" keeps "JPEG",
    // "x.t-x" keeps "tx", and the extension is cut to 10 characters.
    for (const char c : name.mid(dot < 0 ? name.size() : dot + 1))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            extension += c;
    return extension.isEmpty() ? QByteArray("bin") : extension.left(10);
}

// A link to the picture inside the private temporary folder, removed again when the
// conversion is over (only while it is still the link made).
class TPictureLink {
public:
    // If the temporary folder is unknown, FPath stays empty, and Convert treats that as an
    // unwritable folder.
    explicit TPictureLink(const QByteArray& target) {
        const QByteArray folder = platform::tempDirectory();
        if (folder.isEmpty())
            return;
        const QByteArray path = folder + "/quelle-" +
                                QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                                '.' + SafeExtension(target);
        // FPath is set only when both making the link and reading its entry succeed, so the
        // destructor removes only a link this object made.
        platform::fsops::EntryStat made;
        if (platform::fsops::makeSymlink(target, path) == 0 &&
            platform::fsops::statEntry(path, made) == 0) {
            FPath = path;
            FMade = made.snapshot();
        }
    }
    ~TPictureLink() {
        if (!FPath.isEmpty())
            platform::fsops::removeEntry(FPath, FMade);
    }
    // Copying would let two guards remove the same link.
    TPictureLink(const TPictureLink&) = delete;
    TPictureLink& operator=(const TPictureLink&) = delete;
    const QByteArray& Path() const { return FPath; }

private:
    QByteArray FPath;
    platform::fsops::EntrySnapshot FMade;
};

} // namespace

TExternalPictureConverter::TExternalPictureConverter(const QString& program)
    : FProgram(ProgramPath(program)) {}

QByteArray TExternalPictureConverter::Convert(const QByteArray& hostPath, QString* error,
                                              int timeoutMs) const {
    // Writes the reason only when the caller passed error, and returns the empty result, so each
    // failure is a single return.
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return QByteArray();
    };
    if (!Available())
        return fail(QStringLiteral("Kein Bildbetrachter eingerichtet."));
    // From here on, input's destructor removes the link on every return, including the failure
    // returns below.
    const TPictureLink input(hostPath);
    const QByteArray output =
        platform::createTempFile(QStringLiteral("bild"), QStringLiteral("png"));
    if (input.Path().isEmpty() || output.isEmpty())
        return fail(QStringLiteral("Der temporäre Ordner kann nicht beschrieben werden."));
    // The program gets the link and the output path as separate arguments and runs in the
    // temporary folder; the run is bounded by timeoutMs.
    const quint32 code = platform::runAndWait({FProgram, input.Path(), output},
                                              platform::tempDirectory(), timeoutMs);
    QByteArray png;
    QFile file(QFile::decodeName(output));
    // png stays empty if the launch failed or the output cannot be opened; an empty output counts
    // as a failure too.
    if (platform::launchSucceeded(code) && file.open(QIODevice::ReadOnly))
        png = file.readAll();
    // The file is closed before the temporary PNG is removed, on success and on failure alike.
    file.close();
    platform::removeTempFile(output);
    if (png.isEmpty())
        return fail(QStringLiteral("nicht unterstütztes Grafikformat."));
    return png;
}
