#include "filelist/TMaskList.h"

#include "platform/WildcardMatch.h"

#include <QStringList>

namespace {

bool isMaskSeparator(QChar c) {
    return c == u' ' || c == u',' || c == u';';
}

} // namespace

// Empty masks match nothing, so they are left out; a string that holds no mask at all
// (empty, ";" or ";;") is "*.*".
TMaskList::TMaskList(const QString& maskString) {
    for (const QString& mask : maskString.split(u';', Qt::SkipEmptyParts)) {
        if (mask == u'*' || mask == QLatin1String("*.*"))
            FMatchesAll = true;
        FMasks.push_back(platform::foldedMask(mask));
    }
    if (FMasks.empty()) {
        FMasks.push_back(QStringLiteral("*.*"));
        FMatchesAll = true;
    }
}

bool TMaskList::Matches(const QString& name) const {
    if (FMatchesAll)
        return true;
    const QString subject = platform::foldedForMatch(name);
    for (const QString& mask : FMasks) {
        if (platform::matchFolded(mask, subject))
            return true;
    }
    return false;
}

QString TMaskList::Normalize(const QString& mask) {
    QString result;
    result.reserve(mask.size());
    for (const QChar c : mask.trimmed()) {
        if (isMaskSeparator(c)) {
            if (!result.endsWith(u';'))
                result.append(u';');
        } else {
            result.append(c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c);
        }
    }
    // Separators alone hold no mask: the same as an empty text.
    if (result.isEmpty() || result == u';')
        return QStringLiteral("*.*");
    return result;
}
