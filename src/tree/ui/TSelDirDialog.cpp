/*
 * Implements the folder selection dialog: a TDriveView tree, a TOxDriveComboBox linked to it, a
 * path label and OK and Cancel, under a menu bar with directory commands, a jump menu to special
 * folders and a bookmark menu. Commands are QActions made by AddAction and shared by menu, tool
 * buttons and shortcuts, each running one member function. SelectionChanged is the hub: each
 * directory change and model reset reruns it to enable Auswählen, set the label and move the combo
 * to the selected drive. The drives are read and a start folder chosen on the first show, in
 * PrepareFirstShow. Execute succeeds only when the dialog was accepted with a directory selected.
 */
#include "tree/ui/TSelDirDialog.h"

#include "fileops/NewObjectNames.h"
#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxDriveComboBox.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Help context of the messages for a special folder that cannot be found or reached.
constexpr int kHelpSpecialFolder = 206;
// Help context of the message for a bookmark whose path the tree cannot reach.
constexpr int kHelpBookmark = 210;
// Accelerator characters for the bookmark entries in order: 1 to 9, then the letters without B and
// H, 33 in all.
const QString kAccelerators = QStringLiteral("123456789ACDEFGIJKLMNOPQRSTUVWXYZ");

// The selected folder's path, shortened in the middle with an ellipsis to the label's
// width; the whole path stays readable as tool tip and accessible description.
class TPathLabel : public QLabel {
public:
    explicit TPathLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // The ignored horizontal policy lets the layout make the label narrower than the path; the
        // elision absorbs the difference.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void SetPath(const QString& path) {
        FPath = path;
        setToolTip(path);
        setAccessibleDescription(path);
        ShowElided();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The available width changes with every resize, so the text is elided again.
        ShowElided();
    }

private:
    void ShowElided() {
        // Example: a long path in a narrow label shows its start and its end with an ellipsis
        // between; FPath keeps the whole path.
        setText(fontMetrics().elidedText(FPath, Qt::ElideMiddle, contentsRect().width()));
    }
    QString FPath;
};

// The jump menu's entries. "Programme" has no folder of installed programs here whose
// entries a user would open; like the start menu it leads to the desktop's application
// entries of the user.
struct TJumpTarget {
    const char* Name;
    const char* Caption;
    platform::SpecialFolder Folder;
};
// Both Programme and Startmenü lead to the StartMenu folder.
const TJumpTarget kJumpTargets[] = {
    {"GotoDesktop", "&Desktop", platform::SpecialFolder::Desktop},
    {"GotoPrograms", "&Programme", platform::SpecialFolder::StartMenu},
    {"GotoMyDocs", "&Eigene Dateien", platform::SpecialFolder::Personal},
    {"GotoMyPictures", "Eigene &Bilder", platform::SpecialFolder::MyPictures},
    {"GotoStartMenu", "&Startmenü", platform::SpecialFolder::StartMenu},
    {"GotoTemplates", "&Vorlagen", platform::SpecialFolder::Templates},
    {"GotoFonts", "S&chriftarten", platform::SpecialFolder::Fonts},
    {"GotoFavorites", "&Favoriten", platform::SpecialFolder::Favorites},
    {"GotoSendTo", "Senden &an", platform::SpecialFolder::SendTo},
    {"GotoTemp", "&TEMP", platform::SpecialFolder::Temp},
};

void errorBeep() {
    platform::messageBeep(platform::MessageError);
}

} // namespace

// Order matters: the tree must exist before CreateActions, which gives it the Del action, and
// before CreateControls, which links the combo to it; CreateMenus needs the actions and the layout
// CreateControls makes.
TSelDirDialog::TSelDirDialog(TDriveInfo& info, platform::DriveMap& map, QWidget* parent)
    : QDialog(parent), FInfo(info) {
    setObjectName(QStringLiteral("SelDirDialog"));
    setWindowTitle(QStringLiteral("Verzeichnis auswählen"));
    setAccessibleName(QStringLiteral("Verzeichnis auswählen"));
    setMinimumWidth(400);
    FDriveView = new TDriveView(info, map, this);
    FDriveView->setObjectName(QStringLiteral("DriveView"));
    CreateActions();
    CreateControls();
    CreateMenus();
    connect(FDriveView, &TDriveView::DirectoryChanged, this, [this] { SelectionChanged(); });
    connect(FDriveView->Model(), &QAbstractItemModel::modelReset, this,
            [this] { SelectionChanged(); });
    // Brings the OK state, label and combo in line with the tree before any signal arrives.
    SelectionChanged();
}

TSelDirDialog::~TSelDirDialog() = default;

// ---- Building the form ----

QAction* TSelDirDialog::AddAction(const QString& name, const QString& caption,
                                  const QKeySequence& key, void (TSelDirDialog::*execute)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    // The member pointer is captured and called on this, so each action runs its own command.
    connect(action, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
    // Added to the dialog so that its shortcut works anywhere in the window.
    addAction(action);
    return action;
}

void TSelDirDialog::CreateActions() {
    FSelectDir = AddAction(QStringLiteral("SelectDir"), QStringLiteral("&Auswählen"), {},
                           &TSelDirDialog::SelectDirExecute);
    FNewDir = AddAction(QStringLiteral("NewDir"), QStringLiteral("A&nlegen"),
                        QKeySequence(Qt::Key_Insert), &TSelDirDialog::NewDirExecute);
    FNewDir->setToolTip(QStringLiteral("Verzeichnis anlegen"));
    FNewDir->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    FDeleteDir = AddAction(QStringLiteral("DeleteDir"), QStringLiteral("&Löschen"),
                           QKeySequence(Qt::Key_Delete), &TSelDirDialog::DeleteDirExecute);
    FDeleteDir->setToolTip(QStringLiteral("Verzeichnis löschen (Entf)"));
    FDeleteDir->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Del belongs to the tree only: in the drive combo or a name's editor it stays theirs.
    removeAction(FDeleteDir);
    // With a widget shortcut on the tree, Del triggers only while the tree has focus.
    FDeleteDir->setShortcutContext(Qt::WidgetShortcut);
    FDriveView->addAction(FDeleteDir);
    FRefreshDisplay = AddAction(QStringLiteral("RefreshDisplay"), QStringLiteral("A&ktualisieren"),
                                QKeySequence(Qt::Key_F5), &TSelDirDialog::RefreshDisplayExecute);
    FRefreshDisplay->setToolTip(QStringLiteral("Anzeige aktualisieren"));
    FRefreshDisplay->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    FChangeDrive = AddAction(QStringLiteral("ChangeDrive"), QStringLiteral("Laufwerk wechseln"),
                             QKeySequence(Qt::Key_F4), &TSelDirDialog::ChangeDriveExecute);
    FAltEnter = AddAction(QStringLiteral("AltEnter"), QStringLiteral("&Eigenschaften"),
                          QKeySequence(Qt::ALT | Qt::Key_Return), &TSelDirDialog::AltEnterExecute);
    // Alt with Return or with the keypad Enter opens the properties.
    FAltEnter->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    // Esc is the dialog's own key; the menu only names it.
    FCancel = AddAction(QStringLiteral("Cancel"), QStringLiteral("A&bbrechen\tEsc"), {},
                        &QDialog::reject);
    // Ctrl+Shift+letter selects a drive: Ctrl+Shift+D gives Qt::Key_A + 3 and calls
    // SelectDriveByKey('D'); the letter keys are consecutive in Qt::Key.
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        const QChar drive(c);
        auto* shortcut = new QShortcut(
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key(Qt::Key_A + (c - u'A'))), this);
        connect(shortcut, &QShortcut::activated, this, [this, drive] { SelectDriveByKey(drive); });
    }
}

void TSelDirDialog::CreateMenus() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    bar->setAccessibleName(QStringLiteral("Menü"));
    QMenu* dir = bar->addMenu(QStringLiteral("&Verzeichnis"));
    dir->setObjectName(QStringLiteral("MnDirectory"));
    dir->addAction(FSelectDir);
    dir->addSeparator();
    dir->addAction(FRefreshDisplay);
    dir->addAction(FNewDir);
    dir->addAction(FDeleteDir);
    dir->addSeparator();
    dir->addAction(FCancel);
    QMenu* jump = bar->addMenu(QStringLiteral("&Springen"));
    jump->setObjectName(QStringLiteral("MnJump"));
    // Each action captures its folder by value; the folder's path is looked up only when the entry
    // is chosen.
    for (const TJumpTarget& target : kJumpTargets) {
        auto* action = new QAction(QString::fromUtf8(target.Caption), this);
        action->setObjectName(QString::fromLatin1(target.Name));
        const platform::SpecialFolder folder = target.Folder;
        connect(action, &QAction::triggered, this, [this, folder] { GotoFolder(folder); });
        jump->addAction(action);
    }
    FBookmarkMenu = bar->addMenu(QStringLiteral("&Lesezeichen"));
    FBookmarkMenu->setObjectName(QStringLiteral("MnBookmarks"));
    // The menu bar goes above the layout's items rather than in one of its rows.
    layout()->setMenuBar(bar);
}

void TSelDirDialog::CreateControls() {
    FDriveCombo = new TOxDriveComboBox(FInfo, this);
    FDriveCombo->setObjectName(QStringLiteral("DriveCombo"));
    FDriveCombo->setAccessibleName(QStringLiteral("Laufwerk"));
    // Links the combo to the tree before the tree is filled; SetDriveView takes over a drive only
    // when the tree already has a selection.
    FDriveCombo->SetDriveView(FDriveView);
    const auto toolButton = [this](const QString& name, QAction* action) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setDefaultAction(action);
        // The tool tip doubles as the name a screen reader announces.
        button->setAccessibleName(action->toolTip());
        button->setAutoRaise(true);
        return button;
    };
    FBtnNewDir = toolButton(QStringLiteral("btnNewDir"), FNewDir);
    FBtnDeleteDir = toolButton(QStringLiteral("btnDeleteDir"), FDeleteDir);
    // The button's own tool tip without the key, which belongs to the tree.
    FBtnDeleteDir->setAccessibleName(QStringLiteral("Verzeichnis löschen"));
    FBtnRefresh = toolButton(QStringLiteral("btnRefresh"), FRefreshDisplay);
    auto* top = new QHBoxLayout;
    top->addWidget(FDriveCombo, 1);
    top->addWidget(FBtnNewDir);
    top->addWidget(FBtnDeleteDir);
    top->addWidget(FBtnRefresh);

    auto* label = new TPathLabel(this);
    label->setObjectName(QStringLiteral("CurrentDir"));
    label->setAccessibleName(QStringLiteral("Ausgewähltes Verzeichnis"));
    FCurrentDir = label;

    FChkCustom1 = new QCheckBox(this);
    FChkCustom1->setObjectName(QStringLiteral("ChkCustom1"));
    // Both check boxes stay hidden unless shown from outside; PrepareFirstShow moves the first
    // down when it is the only one visible.
    FChkCustom1->hide();
    FChkCustom2 = new QCheckBox(this);
    FChkCustom2->setObjectName(QStringLiteral("ChkCustom2"));
    FChkCustom2->hide();
    FBtnOK = new QPushButton(QStringLiteral("&OK"), this);
    FBtnOK->setObjectName(QStringLiteral("btnOK"));
    FBtnOK->setDefault(true);
    // OK triggers SelectDir rather than accepting directly, so it too ends an open name editor
    // first and rejects when no directory is selected.
    connect(FBtnOK, &QPushButton::clicked, FSelectDir, &QAction::trigger);
    // OK follows the enabled state SelectionChanged gives SelectDir.
    connect(FSelectDir, &QAction::changed, this,
            [this] { FBtnOK->setEnabled(FSelectDir->isEnabled()); });
    FBtnCancel = new QPushButton(QStringLiteral("A&bbrechen"), this);
    FBtnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Cancel never becomes the default button, so Enter goes to OK.
    FBtnCancel->setAutoDefault(false);
    connect(FBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Check boxes sit in column 0, column 1 stretches, and the buttons hold columns 2 and 3 of row
    // 1, level with the second check box.
    FBottom = new QGridLayout;
    FBottom->addWidget(FChkCustom1, 0, 0);
    FBottom->addWidget(FChkCustom2, 1, 0);
    FBottom->setColumnStretch(1, 1);
    FBottom->addWidget(FBtnOK, 1, 2);
    FBottom->addWidget(FBtnCancel, 1, 3);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(FCurrentDir);
    main->addWidget(FDriveView, 1);
    main->addLayout(FBottom);
}

// ---- Interface ----

QString TSelDirDialog::Directory() const {
    return FDriveView->Directory();
}

// With an empty model the drives are read first, with the flags PrepareFirstShow uses, so a path
// can be selected before the dialog is shown.
void TSelDirDialog::SetDirectory(const QString& path) {
    // Before the first show a tree that took over nothing has no drives yet.
    if (FDriveView->Model()->rowCount() == 0)
        FDriveView->Model()->RefreshDrives(false,
                                           dsDisplayName | TDriveTreeModel::kIncludeFloppies);
    // FDriveView->SetDirectory throws ENorvaneError for such a path; catching it here leaves the
    // tree's selection as it was.
    try {
        FDriveView->SetDirectory(path);
    } catch (const ENorvaneError&) {
        // A path no drive holds selects nothing.
    }
}

bool TSelDirDialog::Execute() {
    // An accepted dialog without a selected directory still counts as no result.
    return exec() == QDialog::Accepted && !Directory().isEmpty();
}

// Copies the other tree's display, watcher and folder operation settings, then its contents
// through CloneFrom, so the dialog opens on what that tree holds.
void TSelDirDialog::TakeOverTree(const TDriveView& other) {
    FDriveView->setFont(other.font());
    FDriveView->setAutoExpandDelay(other.autoExpandDelay());
    FDriveView->SetDDOption(other.DDOption());
    FDriveView->SetCompressedColor(other.CompressedColor());
    const TDriveTreeModel* from = other.Model();
    TDriveTreeModel* to = FDriveView->Model();
    to->SetVolDisplayStyle(from->VolDisplayStyle());
    to->SetShowVolLabel(from->ShowVolLabel());
    to->SetDimmHiddenDirs(from->DimmHiddenDirs());
    to->SetFileNameDisplay(from->FileNameDisplay());
    to->SetShowNetwork(from->ShowNetwork());
    to->SetShowMessageBox(from->ShowMessageBox());
    to->SetAutoExpandDir(from->AutoExpandDir());
    to->SetReadDrives(from->ReadDrives());
    TTreeWatcher* watcher = FDriveView->Watcher();
    watcher->SetChangeInterval(other.Watcher()->ChangeInterval());
    watcher->SetPollInterval(other.Watcher()->ChangeInterval());
    watcher->SetNoCheckDrives(other.Watcher()->NoCheckDrives());
    TTreeFolderOperator* ops = FDriveView->FolderOperator();
    ops->SetConfirmDelete(other.FolderOperator()->ConfirmDelete());
    ops->SetWantNukeWarning(other.FolderOperator()->WantNukeWarning());
    ops->SetConfirmOverwrite(other.FolderOperator()->ConfirmOverwrite());
    // The combo keeps its own network setting and gets the same one.
    FDriveCombo->SetShowNetwork(from->ShowNetwork());
    FDriveView->CloneFrom(other);
    // Puts the cloned selection into the label, the OK state and the combo.
    SelectionChanged();
}

// Each pair is path and caption; a caption "-" adds a separator, which uses no accelerator number.
// The object name and captured index follow the position in the list, so OpenBookmark finds the
// pair again. Example: captions A, -, B give "&1  A", a separator and "&2  B" with indices 0 and
// 2.
void TSelDirDialog::SetBookmarks(const QList<QPair<QString, QString>>& bookmarks) {
    FBookmarks = bookmarks;
    FBookmarkMenu->clear();
    int number = 0;
    for (int index = 0; index < bookmarks.size(); ++index) {
        const QString& caption = bookmarks.at(index).second;
        if (caption == u"-") {
            FBookmarkMenu->addSeparator();
            continue;
        }
        QAction* action = FBookmarkMenu->addAction(BookmarkCaption(number++, caption));
        action->setObjectName(QStringLiteral("Bookmark%1").arg(index));
        connect(action, &QAction::triggered, this, [this, index] { OpenBookmark(index); });
    }
}

QString TSelDirDialog::BookmarkCaption(int number, const QString& caption) {
    // Number 0 gives "&1  ", number 9 gives "&A  "; from number 33 on the caption gets four spaces
    // and no accelerator.
    const QString prefix = number >= 0 && number < kAccelerators.size()
                               ? u'&' + QString(kAccelerators.at(number)) + QStringLiteral("  ")
                               : QStringLiteral("    ");
    return prefix + caption;
}

// An index widget on the current item counts as an open name editor; EndEditing closes that same
// widget.
bool TSelDirDialog::IsEditing() const {
    const QModelIndex current = FDriveView->currentIndex();
    return current.isValid() && FDriveView->indexWidget(current) != nullptr;
}

// ---- Showing ----

void TSelDirDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The drives are read and the start folder chosen on the first show only; later shows keep the
    // tree as it is.
    if (FShownBefore)
        return;
    FShownBefore = true;
    PrepareFirstShow();
}

void TSelDirDialog::PrepareFirstShow() {
    TDriveTreeModel* model = FDriveView->Model();
    // The drives are read before anything can be selected on them.
    model->RefreshDrives(false, dsDisplayName | TDriveTreeModel::kIncludeFloppies);
    // The combo is rebuilt from the table just read.
    FDriveCombo->BuildList();
    // With no selection yet, the process's current folder is tried; toWindowsPath gives an empty
    // path for a folder outside every drive, which is skipped.
    if (Directory().isEmpty()) {
        const QString current = platform::toWindowsPath(QFile::encodeName(QDir::currentPath()));
        if (!current.isEmpty())
            SetDirectory(current);
    }
    // Last fallback: the root of C, when the tree has one.
    if (Directory().isEmpty())
        if (TTreeNode* c = model->DriveRoot(u'C'))
            FDriveView->SelectNode(c);
    // A lone visible first check box moves from row 0 down to row 1, level with the buttons.
    if (FChkCustom1->isVisibleTo(this) && !FChkCustom2->isVisibleTo(this)) {
        FBottom->removeWidget(FChkCustom1);
        FBottom->addWidget(FChkCustom1, 1, 0);
    }
    // Example: with a frame height of 830, 30 pixels of it outside the client area, on an
    // 800-pixel available area, the dialog becomes 770 high and moves to the area's top edge.
    if (QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        const int frame = frameGeometry().height() - height();
        if (frameGeometry().height() > available.height()) {
            resize(width(), available.height() - frame);
            move(x(), available.top());
        }
    }
    // Focus starts in the tree, where Del and the arrow keys act on folders.
    FDriveView->setFocus();
    SelectionChanged();
}

// ---- Selection ----

bool TSelDirDialog::IsRealFolder(const TTreeNode* node) const {
    // The recycle bin and nodes without a host path cannot be chosen.
    return node && !node->Data.IsRecycleBin && FDriveView->Model()->HostPathOf(node).has_value();
}

void TSelDirDialog::SelectionChanged() {
    const TTreeNode* node = FDriveView->Model()->Selected();
    FSelectDir->setEnabled(IsRealFolder(node));
    // FCurrentDir always holds the TPathLabel made in CreateControls, so the cast holds.
    static_cast<TPathLabel*>(FCurrentDir)->SetPath(Directory());
    // A selection taken over from another tree came without a change signal.
    if (node)
        FDriveCombo->SetDrive(FDriveView->Model()->GetDrive(node));
}

// Shared precondition of the commands: a selected node and no open name editor; otherwise an error
// beep and nullptr.
TTreeNode* TSelDirDialog::CommandNode() {
    TTreeNode* node = FDriveView->Model()->Selected();
    if (!node || IsEditing()) {
        errorBeep();
        return nullptr;
    }
    return node;
}

// ---- Commands ----

void TSelDirDialog::EndEditing() {
    QWidget* editor = FDriveView->indexWidget(FDriveView->currentIndex());
    if (!editor)
        return;
    QAbstractItemDelegate* delegate = FDriveView->itemDelegate();
    // The typed name is stored before the editor closes; NoHint closes it without moving to
    // another item.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TSelDirDialog::SelectDirExecute() {
    // OK while a name is being edited finishes the edit and keeps the dialog open.
    if (IsEditing()) {
        EndEditing();
        return;
    }
    if (Directory().isEmpty())
        reject();
    else
        accept();
}

void TSelDirDialog::NewDirExecute() {
    TTreeNode* parent = CommandNode();
    if (!parent)
        return;
    if (parent->Data.IsRecycleBin) {
        errorBeep();
        return;
    }
    TDriveTreeModel* model = FDriveView->Model();
    const QString parentPath = model->GetDirFullPath(parent);
    const QChar drive = model->GetDrive(parent);
    // A length of 0 triggers a status read with dsSize before the length limits the new name.
    if (FInfo.Data(drive).MaxFileNameLen == 0)
        FInfo.ReadDriveStatus(drive, dsSize);
    const quint32 maxLen = FInfo.Data(drive).MaxFileNameLen;
    QString name = UniqueNewObjectName(parentPath, TNewObjectKind::Directory, maxLen);
    // A folder that cannot be reached gets the base name, and the attempt says why.
    if (name.isEmpty())
        name = NewObjectBaseName(TNewObjectKind::Directory, maxLen);
    TTreeNode* made = FDriveView->FolderOperator()->CreateDirectory(parent, name);
    if (!made) {
        // lastError is read right after the failed creation, before any other call.
        ReportNewDirFailure(name, platform::lastError());
        return;
    }
    FDriveView->SelectNode(made);
    // The edit starts on the node the model finds for its selected directory, looked up afresh
    // after selecting.
    made = model->FindLoadedNode(model->Directory());
    FDriveView->StartEdit(made);
}

void TSelDirDialog::ReportNewDirFailure(const QString& name, quint32 code) {
    // The message names the folder, then adds the system's text for the error code after two
    // spaces.
    const QString text =
        QStringLiteral("Fehler beim Anlegen des Verzeichnisses: \"%1\".").arg(name) +
        QStringLiteral("  ") + platform::systemErrorText(code);
    platform::showMessageBox(text, platform::MessageError, 0, platform::ButtonOK, this);
}

void TSelDirDialog::DeleteDirExecute() {
    TTreeNode* node = CommandNode();
    if (!node)
        return;
    // Top-level nodes, shell items and the recycle bin are refused with a beep.
    if (node->IsTopLevel() || node->Data.ShellItem || node->Data.IsRecycleBin) {
        errorBeep();
        return;
    }
    FDriveView->FolderOperator()->DeleteDirectory(node, true);
}

void TSelDirDialog::RefreshDisplayExecute() {
    TDriveTreeModel* model = FDriveView->Model();
    // Unlike the first read, this also rereads the drives' icons and sizes.
    model->RefreshDrives(true,
                         dsImageIndex | dsSize | dsDisplayName | TDriveTreeModel::kIncludeFloppies);
    // The combo is rebuilt from the refreshed table, so drives that came or went show up.
    FDriveCombo->BuildList();
    // The branch from the selection's parent on, so that a selection gone from the disk
    // gives way to what is left of its path.
    if (TTreeNode* node = model->Selected())
        model->ValidateDirectory(node->Parent ? node->Parent : node);
    SelectionChanged();
}

void TSelDirDialog::ChangeDriveExecute() {
    FDriveCombo->setFocus();
    // Focus goes to the combo first so the opened list takes the keys.
    FDriveCombo->showPopup();
}

void TSelDirDialog::AltEnterExecute() {
    if (!CommandNode())
        return;
    // Only the path is emitted; the owner shows the properties.
    emit PropertiesRequested(Directory());
}

void TSelDirDialog::SelectDriveByKey(QChar drive) {
    TDriveTreeModel* model = FDriveView->Model();
    // No root for the letter in the tree: a beep, and the selection stays.
    if (!model->DriveRoot(drive)) {
        errorBeep();
        return;
    }
    model->SelectDrive(drive);
    // Scrolls the tree to whatever node the model selected for the drive.
    if (TTreeNode* node = model->Selected())
        FDriveView->scrollTo(model->IndexOf(node));
}

int TSelDirDialog::ShowMessage(const QString& text, int helpContext) {
    // Returns the result of showMessageBox; Help shows the topic helpContext.
    return platform::showMessageBox(text, platform::MessageError, helpContext,
                                    platform::ButtonOK | platform::ButtonHelp, this);
}

// The tree's node of path, or nullptr when the path is empty or the tree cannot reach it.
TTreeNode* TSelDirDialog::NodeOf(const QString& path) const {
    if (path.isEmpty())
        return nullptr;
    try {
        // FindNodeToPath throws ENorvaneError for a path it cannot follow; callers get nullptr and
        // report the failure themselves.
        return FDriveView->Model()->FindNodeToPath(path);
    } catch (const ENorvaneError&) {
        return nullptr;
    }
}

void TSelDirDialog::GotoFolder(platform::SpecialFolder folder) {
    // An empty host path means the folder could not be determined at all, a different message from
    // a folder the tree cannot reach.
    const QByteArray host = platform::specialFolderHostPath(folder);
    if (host.isEmpty()) {
        errorBeep();
        ShowMessage(QStringLiteral("Der Verzeichnispfads konnte nicht ermittelt werden."),
                    kHelpSpecialFolder);
        return;
    }
    const QString path = platform::toWindowsPath(host);
    TTreeNode* node = NodeOf(path);
    if (!node) {
        // A folder no drive holds has no Windows path: its place on the host is named.
        errorBeep();
        ShowMessage(QStringLiteral("Verzeichnis \"%1\" nicht gefunden.")
                        .arg(path.isEmpty() ? QFile::decodeName(host) : path),
                    kHelpSpecialFolder);
        return;
    }
    FDriveView->SelectNode(node);
}

void TSelDirDialog::OpenBookmark(int index) {
    // An index from an action of an older bookmark list may fall outside the current one and is
    // ignored.
    if (index < 0 || index >= FBookmarks.size())
        return;
    QString path = FBookmarks.at(index).first;
    // Leading spaces are dropped, trailing ones kept: " C:\Data" becomes "C:\Data".
    while (path.startsWith(u' '))
        path.remove(0, 1);
    TTreeNode* node = NodeOf(path);
    if (!node) {
        // The message shows the path with its leading spaces already removed.
        ShowMessage(QStringLiteral("Pfad nicht vorhanden:\n") + path, kHelpBookmark);
        return;
    }
    FDriveView->SelectNode(node);
}
