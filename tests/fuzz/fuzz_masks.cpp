// The wildcard matcher against a plain reference, and in bounded time: libFuzzer's
// -timeout catches a mask such as "*a*a*a*a*a*a*b" that would take exponential time.
#include "FuzzCheck.h"
#include "filelist/TMaskList.h"
#include "platform/WildcardMatch.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

namespace {

// Code points, so that "?" takes a surrogate pair as one character as the matcher does; a
// lone surrogate (a host byte that is not UTF-8) is a character of its own, as it stands.
std::vector<char32_t> codePoints(QStringView text) {
    std::vector<char32_t> points;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            points.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            points.push_back(c.unicode());
        }
    }
    return points;
}

// Dynamic programming over prefixes: match[i][j] says whether the first i characters of
// the mask match the first j of the name.
bool referenceMatch(QStringView maskText, QStringView nameText) {
    const auto mask = codePoints(maskText);
    const auto name = codePoints(nameText);
    if (mask.empty())
        return false;
    std::vector<std::vector<bool>> match(mask.size() + 1, std::vector<bool>(name.size() + 1));
    match[0][0] = true;
    for (size_t i = 1; i <= mask.size(); ++i) {
        for (size_t j = 0; j <= name.size(); ++j) {
            if (mask[i - 1] == U'*')
                match[i][j] = match[i - 1][j] || (j > 0 && match[i][j - 1]);
            else if (j > 0)
                match[i][j] =
                    match[i - 1][j - 1] && (mask[i - 1] == U'?' || mask[i - 1] == name[j - 1]);
        }
    }
    return match[mask.size()][name.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096)
        return 0;
    // Mask and name: the input's code units split at the first U+0000.
    const QString input =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    const qsizetype split = input.indexOf(QChar(0));
    const QString mask = split < 0 ? input : input.left(split);
    const QString name = split < 0 ? QString() : input.mid(split + 1);
    FUZZ_CHECK(platform::matchFolded(mask, name) == referenceMatch(mask, name));
    // A mask string without any mask in it is "*.*".
    const QString normalized = TMaskList::Normalize(mask);
    FUZZ_CHECK(!normalized.isEmpty());
    const TMaskList list(normalized);
    if (normalized == QLatin1String("*.*"))
        FUZZ_CHECK(list.Matches(name));
    return 0;
}
