#include "quickview/TRtfReader.h"

#include "platform/Codepage.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <cctype>
#include <optional>

namespace {

// The state a group inherits from its parent and loses at its end.
struct GroupState {
    bool skip = false; // inside a destination that holds no text
    int ucSkip = 1;    // characters that stand in for the last \uN
};

// Deeper groups than this are read as text of the deepest one: RTF writers stay far below,
// and the limit keeps hostile input from growing the stack without end.
constexpr int kMaxDepth = 512;

// These names are skipped only when the control word is the first thing in its group (Apply checks
// FGroupStart); the same word elsewhere is not treated as a destination.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> names = {
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "headerl",
        "headerr",
        "headerf",
        "footer",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "xmlnstbl",
        "themedata",
        "colorschememapping",
        "datastore",
        "latentstyles",
        "filetbl",
        "revtbl",
        "fldinst",
        "bkmkstart",
        "bkmkend",
        "private",
        "userprops",
        "nonshppict",
        "blipuid",
        "mmathPr",
        "pgdsctbl",
        "operator",
        "author",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "template",
        "atnid",
        "atnauthor",
    };
    return names;
}

class Reader {
public:
    explicit Reader(const QByteArray& rtf) : FIn(rtf) {}

    QString Run() {
        // CR and LF bytes in the source only lay out the RTF; line breaks in the text come from
        // \par and similar words.
        while (FPos < FIn.size()) {
            const char ch = FIn.at(FPos++);
            if (ch == '{')
                Open();
            else if (ch == '}')
                Close();
            else if (ch == '\\')
                Control();
            else if (ch != '\r' && ch != '\n')
                Byte(ch);
        }
        Flush();
        return FOut;
    }

private:
    GroupState& State() { return FStack.last(); }

    // At kMaxDepth no state is pushed, yet every Close still pops while more than the root
    // remains.
    void Open() {
        if (FStack.size() < kMaxDepth)
            FStack.append(FStack.last());
        // Marks the next control word as the group's first, which is how destinations are
        // recognised; any symbol or text byte clears it.
        FGroupStart = true;
    }

    void Close() {
        Flush();
        // The root state is never popped, so a surplus '}' in malformed input keeps State() valid.
        if (FStack.size() > 1)
            FStack.removeLast();
        FGroupStart = false;
    }

    // A byte of text in the document's code page; consumed by a pending \uN replacement.
    void Byte(char ch) {
        FGroupStart = false;
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        if (!State().skip)
            FBytes.append(ch);
    }

    void Text(const QString& text) {
        Flush();
        if (!State().skip)
            FOut += text;
    }

    void Flush() {
        if (FBytes.isEmpty())
            return;
        // Only two code pages are kept, because SetCodePage maps everything except 850 and 437 to
        // 1252.
        FOut += FCodePage == 850 ? platform::decodeCp850(FBytes) : platform::decodeCp1252(FBytes);
        FBytes.clear();
    }

    void Control() {
        // A backslash at the very end of the input yields nothing.
        if (FPos >= FIn.size())
            return;
        const char ch = FIn.at(FPos);
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
            Word();
        else
            Symbol();
    }

    void Symbol() {
        const char ch = FIn.at(FPos++);
        FGroupStart = false;
        switch (ch) {
        case '\'':
            Hex();
            break;
        case '*':
            // An ignorable destination: readers that do not know it leave it out.
            Flush();
            // The rest of the current group is dropped, and the flag ends at its '}' when the
            // state is popped.
            State().skip = true;
            break;
        case '~':
            Unit(QString(QChar(0x00A0)));
            break;
        case '_':
            Unit(QStringLiteral("-"));
            break;
        case '-':
            break; // an optional hyphen shows nothing
        case '\r':
        case '\n':
            Unit(QStringLiteral("\n"));
            break;
        default:
            Byte(ch); // "\\", "\{", "\}" and unknown symbols stand for themselves
        }
    }

    void Hex() {
        const QByteArray digits = FIn.mid(FPos, 2);
        bool ok = false;
        // With fewer than two characters left, or non-hex digits, no byte is produced, but the
        // characters are still consumed. For example, \'4g drops "4g".
        const int value = digits.size() == 2 ? digits.toInt(&ok, 16) : 0;
        FPos += digits.size();
        if (ok)
            Byte(char(value));
    }

    // Text that counts as one character for a \uN replacement.
    void Unit(const QString& text) {
        if (FPendingSkip > 0) {
            --FPendingSkip;
            return;
        }
        Text(text);
    }

    void Word() {
        const qsizetype start = FPos;
        while (FPos < FIn.size() && std::isalpha(static_cast<unsigned char>(FIn.at(FPos))))
            ++FPos;
        // Names are matched on their first 32 bytes only; the remaining letters are still
        // consumed.
        const QByteArray name = FIn.mid(start, qMin<qsizetype>(FPos - start, 32));
        std::optional<int> param = Parameter();
        if (FPos < FIn.size() && FIn.at(FPos) == ' ')
            ++FPos; // the delimiting space belongs to the control word
        const bool groupStart = FGroupStart;
        FGroupStart = false;
        Apply(name, param, groupStart);
    }

    std::optional<int> Parameter() {
        const qsizetype start = FPos;
        if (FPos < FIn.size() && FIn.at(FPos) == '-')
            ++FPos;
        qsizetype digits = 0;
        while (FPos < FIn.size() && std::isdigit(static_cast<unsigned char>(FIn.at(FPos)))) {
            ++FPos;
            ++digits;
        }
        if (digits == 0) {
            // A '-' without digits is left in place and later read as a text byte.
            FPos = start;
            return std::nullopt;
        }
        // Ten digits and more overflow; RTF parameters are 16-bit values anyway.
        const qlonglong value = FIn.mid(start, qMin<qsizetype>(FPos - start, 9)).toLongLong();
        return int(value);
    }

    void Apply(const QByteArray& name, std::optional<int> param, bool groupStart) {
        if (groupStart && skippedDestinations().contains(name)) {
            Flush();
            State().skip = true;
        } else if (name == "par" || name == "line" || name == "sect" || name == "page" ||
                   name == "row") {
            Unit(QStringLiteral("\n"));
        } else if (name == "tab" || name == "cell") {
            Unit(QStringLiteral("\t"));
        } else if (name == "bin" && param) {
            // Raw bytes of an embedded object follow; they may hold braces.
            FPos = qMin(FIn.size(), FPos + qMax(0, *param));
        } else if (name == "u" && param) {
            Unicode(*param);
        } else if (name == "uc" && param) {
            State().ucSkip = qBound(0, *param, 16);
        } else if (name == "ansicpg" && param) {
            SetCodePage(*param);
        } else if (name == "pc" || name == "pca") {
            SetCodePage(850);
        } else {
            Special(name);
        }
    }

    void SetCodePage(int codePage) {
        Flush();
        FCodePage = codePage == 850 || codePage == 437 ? 850 : 1252;
    }

    void Unicode(int value) {
        Flush();
        if (!State().skip)
            FOut += QChar(char16_t(value < 0 ? value + 65536 : value));
        FPendingSkip = State().ucSkip;
    }

    void Special(const QByteArray& name) {
        static const QHash<QByteArray, char16_t> symbols = {
            {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
            {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
            {"enspace", 0x2002}, {"qmspace", 0x2005},
        };
        const auto it = symbols.constFind(name);
        if (it != symbols.constEnd())
            Unit(QString(QChar(*it)));
    }

    const QByteArray& FIn;
    qsizetype FPos = 0;
    QList<GroupState> FStack{GroupState{}};
    bool FGroupStart = false;
    int FPendingSkip = 0;
    int FCodePage = 1252;
    QByteArray FBytes;
    QString FOut;
};

} // namespace

QString TRtfReader::ToPlainText(const QByteArray& rtf) {
    return Reader(rtf).Run();
}

bool TRtfReader::IsRtf(const QByteArray& head) {
    return head.left(5).toLower() == "{\\rtf";
}
