#include "filelist/TFileRec.h"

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

} // namespace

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
        return shown.toUpper();
    case fndNoCap:
        return shown.toLower();
    case fndNice:
        return niceCase(shown);
    case fndStored:
        break;
    }
    return shown;
}
