#pragma once

#include <QString>

#include <vector>

// A list of name masks, the one mask syntax of the program: masks with "*" (any run of
// characters) and "?" (exactly one character), separated by ";", matched without regard
// to case by the program's one wildcard matcher (platform/WildcardMatch.h): every other
// character is literal. A name without any "." is matched as if it ended in ".", so "*."
// selects names without extension and "readme" does not match a file named README.
class TMaskList {
public:
    // Splits maskString at ";" and lower-cases each mask; masks keep their blanks. Empty
    // masks (a trailing ";", two ";" in a row) add nothing; a string without any mask (empty,
    // ";", ";;") is the single mask "*.*".
    explicit TMaskList(const QString& maskString = QString());

    // Whether name matches any mask of the list. A "*" runs over as many characters as the
    // rest of the mask needs, so "*.???" matches "photo.2020.jpg" and "*.txt" does not
    // match "a.txt.bak".
    bool Matches(const QString& name) const;

    // True when every name matches (the list holds "*" or "*.*"), so callers can skip the
    // per-name work.
    bool MatchesAll() const { return FMatchesAll; }

    // The text a list's Mask property stores: blanks around it removed, every blank and ","
    // turned into ";", runs of ";" collapsed into one, ASCII letters lower-cased; "*.*" for a
    // text that holds no mask (empty, only blanks and separators).
    static QString Normalize(const QString& mask);

private:
    std::vector<QString> FMasks;
    bool FMatchesAll = false;
};
