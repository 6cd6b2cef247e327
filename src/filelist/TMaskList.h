#pragma once

#include <QString>

#include <vector>

// A list of name masks, the one mask syntax of the program: masks with "*" (any run of
// characters) and "?" (exactly one character), separated by ";", matched without regard
// to case. A name without any "." is matched as if it ended in ".", so "*." selects
// names without extension and "readme" does not match a file named README.
class TMaskList {
public:
    // Splits maskString at ";" and lower-cases each mask; masks keep their blanks. An empty
    // string is the single mask "*"; a trailing ";" adds nothing; an empty mask between two
    // ";" matches nothing.
    explicit TMaskList(const QString& maskString = QString());

    // Whether name matches any mask of the list. A "*" runs over as many characters as the
    // rest of the mask needs, so "*.???" matches "photo.2020.jpg" and "*.txt" does not
    // match "a.txt.bak".
    bool Matches(const QString& name) const;

    // True when every name matches (the list holds "*" or "*.*"), so callers can skip the
    // per-name work.
    bool MatchesAll() const { return FMatchesAll; }

    // The text a list's Mask property stores: blanks around it removed, "*.*" for an empty
    // text, every blank and "," turned into ";", runs of ";" collapsed into one, ASCII
    // letters lower-cased.
    static QString Normalize(const QString& mask);

private:
    static bool MatchOne(const QString& mask, const QString& name);

    std::vector<QString> FMasks;
    bool FMatchesAll = false;
};
