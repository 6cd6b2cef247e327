#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The placeholders of a function key's parameters, expanded into what a started process
// gets. Every value is a host path or host name (the process sees host paths); the short
// forms ("[S!]", "[SV]", ...) give the same host paths as the long ones, because the host
// has no 8.3 names a process could open.
//
// With a program, the parameter template is split into words (blanks separate, double
// quotes group and are dropped) and every placeholder's value goes into its word as it
// is: an inserted name is never split or scanned again ("a b;c.txt" is one argument,
// "Bild[12].jpg" stays intact). Without a program the parameters are a command line for
// the shell: the template text stays as typed and each value that is not plain goes in
// quoted (platform::shellQuote), inside the template's own quotes as well.
//
// A placeholder that has no value stays as typed; afterwards each bracket group of one or
// two characters in the template text (never in inserted values) becomes as many blanks
// as it is long, while longer groups ("[ABC]") stay.

// One listed item: its host path and host name.
struct TFKeyItem {
    QByteArray Path;
    QByteArray Name;
    bool IsDirectory = false;
};

// What the placeholders are taken from. All paths are host paths.
struct TFKeyValues {
    // The first selected item of the active list, else its focused one; none without either.
    std::optional<TFKeyItem> Item;
    // The selected items of the active list, from the first selected one on.
    QList<TFKeyItem> Selected;
    // The selected items of the other file window.
    QList<TFKeyItem> OtherSelected;
    bool SecondFileWinShown = false;
    QByteArray TreeDir;   // the tree's current directory
    QByteArray Lv1Dir;    // LV1's directory
    QByteArray Lv2Dir;    // LV2's directory
    QByteArray ActiveDir; // the active list's directory, where the dialogs start
    // The selection list file made at start-up; "[*]" writes the selected names into it.
    QByteArray SelectionListFile;
    // The list file as the user reads its name (a Windows path); the host path when empty.
    QString SelectionListShown;
};

// The questions the placeholders ask. An empty function, or a result without a value,
// cancels the run.
struct TFKeyPrompts {
    // "[?]": title and prompt; the typed text.
    std::function<std::optional<QString>(const QString& title, const QString& prompt)> AskText;
    // "[?F]": a file dialog with this title, starting in startDir; the chosen host path.
    std::function<std::optional<QByteArray>(const QString& title, const QByteArray& startDir)>
        ChooseFile;
    // "[?V]": a folder dialog with this title, starting in startDir; the chosen host path.
    std::function<std::optional<QByteArray>(const QString& title, const QByteArray& startDir)>
        ChooseFolder;
    // Writes the selection list (names, one a line) into the file; false when it cannot.
    std::function<bool(const QByteArray& file, const QByteArray& content)> WriteList;
    // Reports an error to the user (the list file that cannot be written).
    std::function<void(const QString& text)> ShowError;
};

// The parameters as an argument vector (without the program); nothing when a prompt was
// cancelled.
std::optional<QList<QByteArray>>
ExpandFKeyArguments(const QString& params, const TFKeyValues& values, const TFKeyPrompts& prompts);

// The parameters as a shell command line; nothing when a prompt was cancelled.
std::optional<QByteArray> ExpandFKeyCommandLine(const QString& params, const TFKeyValues& values,
                                                const TFKeyPrompts& prompts);
