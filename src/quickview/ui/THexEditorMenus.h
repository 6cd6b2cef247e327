#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;
class THexEditor;

// The hex viewer's display commands, shared by its popup menu and the main menu: the
// character code (TransAnsi, TransAscii7, TransDOS8, TransMAC, TransEBCDIC), the offset
// style (OffsHex, OffsDec, OffsNone), the line width (HexWidth16 ... HexWidth64) and the
// column width (HexCol1, HexCol2, HexCol4). Each group is exclusive and kept checked to
// match the viewer; a value no entry stands for (octal offsets, a line width of 20) leaves
// the group without a check.
class THexEditorMenus : public QObject {
    Q_OBJECT

public:
    // editor is not owned and must outlive the menus' use.
    explicit THexEditorMenus(THexEditor* editor, QObject* parent = nullptr);

    // Adds the submenus "&Kodierung", "&Offsetanzeige", "&Zeilenbreite" and
    // "&Spaltenbreite" to menu; each checks its entries again when it opens. Several menus
    // may be filled: they share the actions.
    void FillMenu(QMenu* menu);

    // Every action, and the one with an object name (nullptr when there is none).
    QList<QAction*> Actions() const;
    QAction* Action(const QString& objectName) const;

    // Checks the entries that match the viewer's settings.
    void SyncChecks();

signals:
    // The user chose a value: key is the setting's name in section HexEditor
    // ("Translation", "OffsetDisplay", "BytesPerLine", "BytesPerCol"), value its number.
    void SettingChanged(const QString& key, int value);

private:
    struct TEntry {
        const char* Name;
        QString Caption;
        int Tag;
    };
    QActionGroup* MakeGroup(const QString& key, const QList<TEntry>& entries);
    void Choose(const QString& key, int value);
    int CurrentValue(const QString& key) const;

    THexEditor* FEditor;
    QList<QActionGroup*> FGroups; // in menu order
};
