#include "filelist/TMaskList.h"

#include <QStringList>

namespace {

bool isMaskSeparator(QChar c) {
    return c == u' ' || c == u',' || c == u';';
}

} // namespace

TMaskList::TMaskList(const QString& maskString) {
    QStringList parts = maskString.split(u';');
    if (parts.size() > 1 && parts.constLast().isEmpty())
        parts.removeLast();
    for (const QString& part : parts) {
        const QString mask = part.isEmpty() && parts.size() == 1 ? QStringLiteral("*") : part;
        if (mask == u'*' || mask == QLatin1String("*.*"))
            FMatchesAll = true;
        FMasks.push_back(mask.toLower());
    }
}

bool TMaskList::Matches(const QString& name) const {
    if (FMatchesAll)
        return true;
    QString subject = name.toLower();
    if (!subject.contains(u'.'))
        subject.append(u'.');
    for (const QString& mask : FMasks) {
        if (MatchOne(mask, subject))
            return true;
    }
    return false;
}

// Wildcard matching that returns to the last "*" when a later part fails, so a star can
// take more characters than up to the first occurrence of what follows it. Linear in
// practice; at worst mask length times name length.
bool TMaskList::MatchOne(const QString& mask, const QString& name) {
    if (mask.isEmpty())
        return false;
    qsizetype m = 0;
    qsizetype n = 0;
    qsizetype starAt = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask.at(m) == u'*') {
            starAt = m++;
            starName = n;
        } else if (m < mask.size() && (mask.at(m) == u'?' || mask.at(m) == name.at(n))) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            m = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask.at(m) == u'*')
        ++m;
    return m == mask.size();
}

QString TMaskList::Normalize(const QString& mask) {
    const QString trimmed = mask.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("*.*");
    QString result;
    result.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (isMaskSeparator(c)) {
            if (!result.endsWith(u';'))
                result.append(u';');
        } else {
            result.append(c >= u'A' && c <= u'Z' ? QChar(c.unicode() + (u'a' - u'A')) : c);
        }
    }
    return result;
}
