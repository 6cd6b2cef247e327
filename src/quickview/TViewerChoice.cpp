/*
 * Picks the quick view's viewer for a file from its name and display mode. Standard builds the
 * extension lists once through SplitExtensionList. ChooseViewer and IsExcludedFromView look names
 * up by binary search, so every list they get must be sorted and upper case, as SplitExtensionList
 * leaves it. ChooseViewer checks the mode first, then the picture, program and text lists in that
 * order, and calls the content test last.
 */
#include "quickview/TViewerChoice.h"

#include <algorithm>

namespace {

// Binary search needs the list in QString's own order. An empty entry, meaning a name without an
// extension, is refused at once and never matches.
bool Contains(const QStringList& sorted, const QString& entry) {
    return !entry.isEmpty() && std::binary_search(sorted.begin(), sorted.end(), entry);
}

} // namespace

QStringList SplitExtensionList(const QString& dotted) {
    QString compact = dotted.toUpper();
    // Blanks go before splitting, so ". JPG" gives ".JPG". Empty parts are skipped, so ".." or a
    // trailing dot add no entry.
    compact.remove(u' ');
    QStringList entries;
    for (const QString& part : compact.split(u'.', Qt::SkipEmptyParts))
        entries << u'.' + part;
    // Sorting gives the order that Contains searches in.
    entries.sort();
    entries.removeDuplicates();
    return entries;
}

TViewerLists TViewerLists::Standard(bool germanUser) {
    TViewerLists lists;
    QString internal =
        QStringLiteral(".JPG.JPEG.BMP.WMF.EMF.ICO.DIB.RLE.PCX.TGA.PNG.PPM.PGM.PBM.ANI.CUR");
    // ".GIF" also stands in the external list. Since ChooseViewer checks the internal list first,
    // a German user gets the program's own decoder for it when that is present.
    if (germanUser)
        internal += QStringLiteral(".GIF");
    lists.InternalPictures = SplitExtensionList(internal);
    lists.ExternalPictures = SplitExtensionList(
        QStringLiteral(".ANI.CUR.GIF.TIF.TIFF.CLP.DCX.EMF.EPS.G3.ICL.IFF.JIF.LBM.LWF.PBM.PCD"
                       ".PGM.PPM.RAS.SUN.RLE.SFW.PSD"));
    lists.Programs = SplitExtensionList(QStringLiteral(".COM.EXE.PIF.DLL.BIN.OCX.CPL.OBJ"));
    lists.Texts =
        SplitExtensionList(QStringLiteral(".TXT.BAT.RTF.INI.HTM.HTML.XML.INF.PAS.URL.CPP"));
    return lists;
}

QString ViewerExtension(const QString& fileName) {
    // lastIndexOf gives -1 when a separator is absent, so for a bare name slash is -1 and any dot
    // counts.
    const qsizetype slash = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot that lies only in a folder name, as in "a.b/readme", comes before the last separator
    // and gives no extension.
    if (dot <= slash)
        return {};
    // mid keeps the dot and at most five characters after it, so "photo.jpeg" gives ".JPEG".
    return fileName.mid(dot, 6).toUpper();
}

TViewerKind ChooseViewer(const QString& fileName, int displayMode, const TViewerLists& lists,
                         const TViewerSupport& support, const std::function<bool()>& isText) {
    // A forced mode decides before the name is looked at and before the content test runs.
    if (displayMode == dmHex)
        return TViewerKind::Hex;
    if (displayMode == dmText)
        return TViewerKind::Text;
    const QString extension = ViewerExtension(fileName);
    // The program's own decoders come before the external viewer. An extension in both picture
    // lists, such as ".EMF", goes to the own decoder when it is present.
    if (support.InternalPictures && Contains(lists.InternalPictures, extension))
        return TViewerKind::Picture;
    if (support.ExternalPictures && Contains(lists.ExternalPictures, extension))
        return TViewerKind::ExternalPicture;
    // Program extensions go to hex without calling isText.
    if (Contains(lists.Programs, extension))
        return TViewerKind::Hex;
    // isText runs only when the extension is no known text one, and only when a function was
    // given. An empty std::function counts as not text.
    if (Contains(lists.Texts, extension) || (isText && isText()))
        return TViewerKind::Text;
    return TViewerKind::Hex;
}

bool IsExcludedFromView(const QString& fileName, const QStringList& excluded) {
    const qsizetype slash = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    // mid(slash + 1) takes the name after the last separator, or the whole name when there is none
    // (slash is -1). The whole upper-case name is compared.
    return Contains(excluded, fileName.mid(slash + 1).toUpper());
}
