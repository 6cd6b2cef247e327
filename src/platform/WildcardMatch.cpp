#include "platform/WildcardMatch.h"

#include "platform/NameMapping.h"

namespace platform {

namespace {

// The length in UTF-16 units of the character at i: 2 for a surrogate pair, else 1.
qsizetype charLength(QStringView text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

} // namespace

bool hasWildcards(QStringView name) {
    return name.contains(u'*') || name.contains(u'?');
}

QString foldedMask(const QString& mask) {
    return caseFoldedName(mask);
}

QString foldedForMatch(const QString& name) {
    QString folded = caseFoldedName(name);
    if (!folded.contains(u'.'))
        folded.append(u'.');
    return folded;
}

// Returns to the last "*" when a later part fails, so that a star can take more than up to
// the first occurrence of what follows it.
bool matchFolded(QStringView mask, QStringView name) {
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
        } else if (m < mask.size() && mask.at(m) == u'?') {
            ++m;
            n += charLength(name, n);
        } else if (m < mask.size() && mask.at(m) == name.at(n)) {
            ++m;
            ++n;
        } else if (starAt >= 0) {
            m = starAt + 1;
            starName += charLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask.at(m) == u'*')
        ++m;
    return m == mask.size();
}

bool matchesWildcard(const QString& mask, const QString& name) {
    return matchFolded(foldedMask(mask), foldedForMatch(name));
}

} // namespace platform
