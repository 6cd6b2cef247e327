/*
 * Name and display rules that need no model: node levels, recycle bin and scan rules, letter-case
 * display, directory size text, the case-fold key, and child lookup by path component. Children
 * are looked up by exact name first, then by folded name or 8.3 alias.
 */
#include "tree/TTreeNode.h"

#include "platform/FileAttributes.h"

namespace {

// Characters after which nndNice starts a new word with a capital.
bool startsWord(QChar c) {
    static const QString kWordStarts = QStringLiteral(" ,_-&()$#");
    return kWordStarts.contains(c);
}

// Example: "MY_DOCS (OLD)" gives "My_Docs (Old)". The "(" itself is not a letter, so upper-casing
// leaves it unchanged.
QString niceCase(const QString& text) {
    QString result = text.toLower();
    for (qsizetype i = 0; i < result.size(); ++i) {
        if (i == 0 || startsWord(result.at(i - 1)))
            result[i] = result.at(i).toUpper();
    }
    return result;
}

} // namespace

int TTreeNode::Level() const {
    int level = 0;
    // The level is the number of ancestors.
    for (const TTreeNode* node = Parent; node; node = node->Parent)
        ++level;
    return level;
}

bool IsRecycleBinEntry(const QString& name, quint32 attributes, bool parentIsRoot) {
    return parentIsRoot && (attributes & platform::FileAttributeSystem) &&
           name.compare(QLatin1String("RECYCLED"), Qt::CaseInsensitive) == 0;
}

bool MayScanDirectory(const QString& dirName, bool isRecycleBin) {
    return !isRecycleBin && dirName != QLatin1String("RECYCLER");
}

QString ApplyNameDisplay(const QString& text, TNodeNameDisplay display) {
    switch (display) {
    case nndCap:
        return text.toUpper();
    case nndNoCap:
        return text.toLower();
    case nndNice:
        return niceCase(text);
    case nndStored:
        break;
    }
    return text;
}

QString DirSizeText(qint64 bytes, const QLocale& locale) {
    if (bytes <= 0)
        return QStringLiteral("0K");
    if (bytes < 1024)
        return QStringLiteral("1K");
    // Division rounds down. Example: 200,000,000 bytes is 195,312 K, which is above 99,999, so the
    // text is "190M".
    const qint64 kilobytes = bytes / 1024;
    if (kilobytes > 99999)
        return locale.toString(kilobytes / 1024) + u'M';
    return locale.toString(kilobytes) + u'K';
}

QString NameFoldKey(const QString& name) {
    QString key = name;
    for (QChar& c : key) {
        if (!c.isSurrogate())
            c = c.toCaseFolded();
    }
    return key;
}

int FindChildByName(const std::vector<std::unique_ptr<TTreeNode>>& children,
                    const QString& component) {
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i]->Data.DirName == component)
            return int(i);
    }
    // Names that differ only in case are different directories here, so a match regardless
    // of case counts only when no name matches exactly.
    const QString key = NameFoldKey(component);
    // Both the folded name and the folded alias are tried, and the first child in row order that
    // matches wins.
    for (size_t i = 0; i < children.size(); ++i) {
        const TNodeData& data = children[i]->Data;
        if (NameFoldKey(data.DirName) == key ||
            (!data.ShortName.isEmpty() && NameFoldKey(data.ShortName) == key))
            return int(i);
    }
    return -1;
}
