// The name mapping: every host name comes back as itself, its Windows name is valid and
// never ends in a raw dot or blank, and two host names never share a Windows name.
#include "FuzzCheck.h"
#include "platform/NameMapping.h"
#include "platform/NameMappingProperties.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>

namespace {

// A host name component: no '/' and no NUL.
QByteArray hostName(QByteArray bytes) {
    bytes.replace('/', QByteArray());
    bytes.replace('\0', QByteArray());
    return bytes;
}

void checkOne(const QByteArray& host) {
    if (host.isEmpty())
        return;
    const QString violation = nameMappingViolation(host);
    if (!violation.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(violation));
    FUZZ_CHECK(violation.isEmpty());
    // No raw character that a Windows path cannot carry is left.
    if (host != "." && host != "..") {
        for (const QChar c : platform::hostNameToWindows(host))
            FUZZ_CHECK(c.unicode() >= 0x20 && c != u'\\' && c != u'/' && c != u':' && c != u'*' &&
                       c != u'?' && c != u'"' && c != u'<' && c != u'>' && c != u'|');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    // Two names: the input split at its first '/'.
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype slash = input.indexOf('/');
    const QByteArray a = hostName(slash < 0 ? input : input.left(slash));
    const QByteArray b = hostName(slash < 0 ? QByteArray() : input.mid(slash + 1));
    checkOne(a);
    checkOne(b);
    if (a != b && !a.isEmpty() && !b.isEmpty()) {
        const QString wa = hostNameToWindows(a);
        const QString wb = hostNameToWindows(b);
        FUZZ_CHECK(wa != wb);
        // Names that meet when case is ignored differ in case only: their mapped parts agree.
        if (caseFoldedName(wa) == caseFoldedName(wb))
            FUZZ_CHECK(mappedUnits(wa) == mappedUnits(wb));
    }
    // Any code units as a typed name: a valid one maps to a host name without '/' or NUL.
    const QString typed =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    if (isValidWindowsName(typed)) {
        const QByteArray host = windowsNameToHost(typed);
        FUZZ_CHECK(!host.isEmpty() && !host.contains('/') && !host.contains('\0'));
    }
    return 0;
}
