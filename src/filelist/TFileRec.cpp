#include "filelist/TFileRec.h"

#include <QHash>

#include <algorithm>

namespace {

// Characters after which fndNice starts a capital.
bool startsWord(QChar c) {
    static const QString kWordStarts = QStringLiteral(" ,_-&()$#");
    return kWordStarts.contains(c);
}

QString niceCase(const QString& name) {
    QString result = name.toLower();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || startsWord(result.at(i - 1)))
            result[i] = result.at(i).toUpper();
    }
    return result;
}

QString withoutExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

constexpr char16_t kMapBase = 0xF000;
constexpr char16_t kControlPictures = 0x2400;

bool isMappedReserved(char16_t c) {
    if (c < kMapBase || c >= kMapBase + 0x80)
        return false;
    const char16_t plain = c - kMapBase;
    return plain < 0x20 || QStringView(u"\\/:*?\"<>|. ").contains(QChar(plain));
}

QChar shownCharOf(char16_t mapped) {
    const char16_t plain = mapped - kMapBase;
    return QChar(plain < 0x20 ? char16_t(kControlPictures + plain) : plain);
}

} // namespace

QString ShownName(const QString& name) {
    // Most names hold no mapped character: they are returned without a copy, so the shown
    // name keeps sharing the stored name's text.
    const auto first = std::find_if(name.cbegin(), name.cend(),
                                    [](QChar c) { return isMappedReserved(c.unicode()); });
    if (first == name.cend())
        return name;
    QString shown = name;
    for (qsizetype i = first - name.cbegin(); i < shown.size(); ++i) {
        if (isMappedReserved(shown.at(i).unicode()))
            shown[i] = shownCharOf(shown.at(i).unicode());
    }
    return shown;
}

QString NameFromShown(const QString& typed, const QString& original) {
    // Which shown characters the original's mapping produced, and the mapped form of each.
    QHash<QChar, QChar> mappedOf;
    for (const QChar c : original) {
        if (isMappedReserved(c.unicode()) && c.unicode() != kMapBase + u'.' &&
            c.unicode() != kMapBase + u' ')
            mappedOf.insert(shownCharOf(c.unicode()), c);
    }
    QString name = typed;
    for (QChar& c : name)
        c = mappedOf.value(c, c);
    // Trailing dots and blanks the original carried in mapped form keep that form when
    // the typed name ends as the shown original does.
    const QString shownOriginal = ShownName(original);
    qsizetype keep = 0;
    while (keep < original.size() &&
           (original.at(original.size() - 1 - keep).unicode() == kMapBase + u'.' ||
            original.at(original.size() - 1 - keep).unicode() == kMapBase + u' '))
        ++keep;
    if (keep > 0 && name.endsWith(shownOriginal.right(keep)))
        name = name.chopped(keep) + original.right(keep);
    return name;
}

QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString ext = name.mid(dot + 1, kMaxExtLength);
    // A fixed-size field is cut on a character boundary, never inside a surrogate pair.
    if (!ext.isEmpty() && ext.back().isHighSurrogate() && name.size() > dot + 1 + kMaxExtLength)
        ext.chop(1);
    return ext.toUpper();
}

QString FullExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

QString DisplayNameOf(const QString& name, bool isDirectory, bool showExtension,
                      TFileNameDisplay display) {
    const QString shown = isDirectory || showExtension ? name : withoutExtension(name);
    switch (display) {
    case fndCap:
        return ShownName(shown.toUpper());
    case fndNoCap:
        return ShownName(shown.toLower());
    case fndNice:
        return ShownName(niceCase(shown));
    case fndStored:
        break;
    }
    return ShownName(shown);
}
