/*
 * Builds four exclusive action groups from fixed tables and connects them to the hex viewer. Each
 * group's object name is its settings key, and each action carries its number in data(). A
 * triggered action goes through Choose to the matching THexEditor setter, then checks are synced
 * again and SettingChanged is emitted. SyncChecks reads the viewer's current values back by group
 * name. It runs at construction, on the viewer's DisplayChanged and whenever a filled submenu is
 * about to open, so several menus can share the same actions and still show the same checks.
 */
#include "quickview/ui/THexEditorMenus.h"

#include "quickview/ui/THexEditor.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// The keys also serve as the group object names, so CurrentValue can find a group's setting from
// group->objectName() alone; they are also the keys that SettingChanged emits.
const QString kTranslation = QStringLiteral("Translation");
const QString kOffsetDisplay = QStringLiteral("OffsetDisplay");
const QString kBytesPerLine = QStringLiteral("BytesPerLine");
const QString kBytesPerCol = QStringLiteral("BytesPerCol");

// The submenu caption of each group, in menu order.
const QString kTitles[] = {QStringLiteral("&Kodierung"), QStringLiteral("&Offsetanzeige"),
                           QStringLiteral("&Zeilenbreite"), QStringLiteral("&Spaltenbreite")};

} // namespace

THexEditorMenus::THexEditorMenus(THexEditor* editor, QObject* parent)
    : QObject(parent), FEditor(editor) {
    // Each tag is the enum value that Choose casts back; entries given a name keep it as the
    // action's object name.
    FGroups << MakeGroup(kTranslation, {{"TransAnsi", QStringLiteral("&Ansi"), ttAnsi},
                                        {"TransAscii7", QStringLiteral("Ascii &7 Bit"), ttASCII},
                                        {"TransDOS8", QStringLiteral("&DOS 8 Bit"), ttDos8},
                                        {"TransMAC", QStringLiteral("&Mac"), ttMac},
                                        {"TransEBCDIC", QStringLiteral("&EBCDIC "), ttEBCDIC}});
    FGroups << MakeGroup(kOffsetDisplay, {{"OffsHex", QStringLiteral("&Hexadezimal"), odHex},
                                          {"OffsDec", QStringLiteral("&Dezimal"), odDec},
                                          {"OffsNone", QStringLiteral("&Keine Anzeige"), odNone}});
    // The width entries carry no name, so MakeGroup names each one prefix plus tag; 32, for
    // example, becomes "HexWidth32".
    QList<TEntry> widths;
    for (const int width : {16, 24, 32, 48, 64})
        widths << TEntry{nullptr, QStringLiteral("%1 Bytes").arg(width), width};
    FGroups << MakeGroup(kBytesPerLine, widths);
    // These unnamed entries come out as HexCol1, HexCol2 and HexCol4, because any key other than
    // kBytesPerLine gets the "HexCol" prefix.
    FGroups << MakeGroup(kBytesPerCol, {{nullptr, QStringLiteral("1 Byte"), 1},
                                        {nullptr, QStringLiteral("2 Bytes"), 2},
                                        {nullptr, QStringLiteral("4 Bytes"), 4}});
    // This keeps the checks right when a setting is changed on the viewer directly rather than
    // through these actions.
    connect(FEditor, &THexEditor::DisplayChanged, this, &THexEditorMenus::SyncChecks);
    SyncChecks();
}

QActionGroup* THexEditorMenus::MakeGroup(const QString& key, const QList<TEntry>& entries) {
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    group->setObjectName(key);
    const QString prefix =
        key == kBytesPerLine ? QStringLiteral("HexWidth") : QStringLiteral("HexCol");
    for (const TEntry& entry : entries) {
        auto* action = new QAction(entry.Caption, group);
        action->setObjectName(entry.Name ? QString::fromLatin1(entry.Name)
                                         : prefix + QString::number(entry.Tag));
        action->setCheckable(true);
        action->setData(entry.Tag);
        // key and the tag are captured by value, because entries and the loop variable are gone by
        // the time the action fires.
        connect(action, &QAction::triggered, this,
                [this, key, tag = entry.Tag] { Choose(key, tag); });
    }
    return group;
}

// Any key that is not one of the first three falls through to SetBytesPerColumn. The menu tags (16
// to 64, and 1 to 4) lie within the ranges the setters accept, so these calls do not throw.
void THexEditorMenus::Choose(const QString& key, int value) {
    if (key == kTranslation)
        FEditor->SetTranslation(TTranslationType(value));
    else if (key == kOffsetDisplay)
        FEditor->SetOffsetDisplay(TOffsetDisplayStyle(value));
    else if (key == kBytesPerLine)
        FEditor->SetBytesPerLine(value);
    else
        FEditor->SetBytesPerColumn(value);
    // Syncing here does not depend on whether the setter itself emits DisplayChanged.
    SyncChecks();
    emit SettingChanged(key, value);
}

// Like Choose, any unmatched key is read as the column width.
int THexEditorMenus::CurrentValue(const QString& key) const {
    if (key == kTranslation)
        return FEditor->Translation();
    if (key == kOffsetDisplay)
        return FEditor->OffsetDisplay();
    if (key == kBytesPerLine)
        return FEditor->BytesPerLine();
    return FEditor->BytesPerColumn();
}

void THexEditorMenus::SyncChecks() {
    for (QActionGroup* group : FGroups) {
        const int value = CurrentValue(group->objectName());
        // An exclusive group keeps its checked action; a value without an entry clears it.
        group->setExclusive(false);
        for (QAction* action : group->actions())
            action->setChecked(action->data().toInt() == value);
        group->setExclusive(true);
    }
}

void THexEditorMenus::FillMenu(QMenu* menu) {
    for (int i = 0; i < FGroups.size(); ++i) {
        // kTitles is indexed by group position, so the order of FGroups must match the order of
        // the four titles.
        QMenu* submenu = menu->addMenu(kTitles[i]);
        submenu->setObjectName(QStringLiteral("HexMenu") + FGroups[i]->objectName());
        submenu->addActions(FGroups[i]->actions());
        connect(submenu, &QMenu::aboutToShow, this, &THexEditorMenus::SyncChecks);
    }
}

QList<QAction*> THexEditorMenus::Actions() const {
    QList<QAction*> actions;
    for (QActionGroup* group : FGroups)
        actions << group->actions();
    return actions;
}

// This is a linear search over every action in every group; the first match wins.
QAction* THexEditorMenus::Action(const QString& objectName) const {
    for (QAction* action : Actions())
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}
