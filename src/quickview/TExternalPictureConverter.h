#pragma once

#include <QByteArray>
#include <QString>

// The picture viewer the user configured (setting "IrfanViewPath") serves the quick view and
// the thumbnails as a converter: it is run with an argument vector of two paths, the picture
// and a PNG to write, and the PNG is what the program shows. Both paths lie in the program's
// private temporary folder (the picture is reached through a link there), so no file name,
// however odd its bytes, can be taken for an option or reach a shell. Nothing travels over the
// clipboard. Re-entrant: the quick view and a thumbnail worker may convert at once.
class TExternalPictureConverter {
public:
    // program is a host path ("/usr/bin/convert"), a Windows path or a name looked up in
    // $PATH; empty means no converter.
    explicit TExternalPictureConverter(const QString& program = {});

    // Whether the program exists and can be run.
    bool Available() const { return !FProgram.isEmpty(); }
    QByteArray Program() const { return FProgram; }

    // The PNG the program made of the picture at hostPath (absolute); empty when it failed, with
    // the reason in error (when given). A run is ended after timeoutMs.
    QByteArray Convert(const QByteArray& hostPath, QString* error = nullptr,
                       int timeoutMs = 20000) const;

private:
    QByteArray FProgram;
};
