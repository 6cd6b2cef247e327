#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Which viewer of the quick view shows a file. The lists are fixed at start-up; the choice
// itself is a pure function of the file's name, the display mode and what the program can
// show, with the content test of the text viewer asked only when the rules before it do not
// decide.

enum class TViewerKind {
    Hex,
    Text,
    Picture,         // decoded by the program itself
    ExternalPicture, // converted by the picture viewer the user configured
};

// The quick view's display mode (setting "FileDisplay").
enum TDisplayMode : int {
    dmAutomatic = 0,
    dmHex = 1,
    dmText = 2,
};

// The extension lists, each sorted, upper case, every entry with its dot.
struct TViewerLists {
    QStringList InternalPictures;
    QStringList ExternalPictures;
    QStringList Programs;
    QStringList Texts;

    // The program's lists; ".GIF" is decoded by the program when the user's language is
    // German.
    static TViewerLists Standard(bool germanUser);
};

// A dotted list (".JPG.BMP") as sorted, upper-case entries; blanks are dropped first.
QStringList SplitExtensionList(const QString& dotted);

// The extension the viewer rules look at: upper case, with its dot, cut to six characters
// (".JPEG" stays whole); empty when the name has none.
QString ViewerExtension(const QString& fileName);

struct TViewerSupport {
    bool InternalPictures = false; // the program's own picture decoders are present
    bool ExternalPictures = false; // a picture viewer is configured and can be started
};

// The viewer for a file (not a folder). isText runs the text viewer's content test and is
// called at most once. Whole entries are compared, so ".C" is no picture because ".CUR" is.
TViewerKind ChooseViewer(const QString& fileName, int displayMode, const TViewerLists& lists,
                         const TViewerSupport& support, const std::function<bool()>& isText);

// Whether the upper-case file name stands in the exclusion list (sorted, upper case).
bool IsExcludedFromView(const QString& fileName, const QStringList& excluded);
