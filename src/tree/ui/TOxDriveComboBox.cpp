/*
 * Implements the drive combo. Each item carries its drive letter under kDriveRole, and the item's
 * icon and name are drawn by TDriveItemDelegate in the list and by paintEvent in the closed
 * control, both asking DriveName and DriveIcon at paint time. BuildList rebuilds the items from
 * the drive table through Lists, with signals blocked. Changes of Drive go through TakeDrive,
 * which selects the item silently and emits DriveChanged only on a real change, while FCommitted
 * holds the drive that ListClosed returns to after a dismissal. A linked TDriveView feeds SetDrive
 * through DirectoryChanged, and ItemActivated sends the user's choice back to the tree's model.
 */
#include "tree/ui/TOxDriveComboBox.h"

#include "platform/ui/StockIcons.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// The item data role under which BuildList stores each item's drive letter and DriveAt reads it
// back.
constexpr int kDriveRole = Qt::UserRole + 1;

// Keeps the null character and anything outside TDriveInfo's letters away from FInfo.
bool inDriveRange(QChar drive) {
    return drive >= TDriveInfo::FirstDrive && drive <= TDriveInfo::LastDrive;
}

// Draws a drive item: the background, the drive's icon 2 pixels from the left and its name
// 22 pixels from the left, one line, vertically centred, both looked up when drawn.
class TDriveItemDelegate : public QStyledItemDelegate {
public:
    explicit TDriveItemDelegate(TOxDriveComboBox* combo)
        : QStyledItemDelegate(combo), FCombo(combo) {}

    // The style draws only background and selection, with text and icon removed; icon and name are
    // then drawn by PaintDrive, the same layout paintEvent uses in the closed control.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QChar drive = index.data(kDriveRole).toChar();
        // opt.widget is the view being painted for, when there is one; otherwise the combo's style
        // is used.
        QStyle* style = opt.widget ? opt.widget->style() : FCombo->style();
        opt.text.clear();
        opt.icon = QIcon();
        opt.features &= ~QStyleOptionViewItem::HasDecoration;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        PaintDrive(painter, opt, drive);
    }

    // Width is the 22-pixel indent plus the name plus 4 pixels, height ItemHeight: a 60-pixel name
    // gives 86 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QString name = FCombo->DriveName(index.data(kDriveRole).toChar());
        return {22 + option.fontMetrics.horizontalAdvance(name) + 4, FCombo->ItemHeight()};
    }

    void PaintDrive(QPainter* painter, const QStyleOptionViewItem& opt, QChar drive) const {
        const QRect rect = opt.rect;
        // Centres the 16-pixel icon, at least 1 pixel from the top: an 18-pixel row gives 1, a
        // 24-pixel row gives 4.
        const int top = std::max(1, (rect.height() - 16) / 2);
        FCombo->DriveIcon(drive).paint(painter, QRect(rect.left() + 2, rect.top() + top, 16, 16));
        const QPalette::ColorRole role =
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
        // save and restore keep this item's pen and font off later items drawn with the same
        // painter.
        painter->save();
        painter->setPen(opt.palette.color(role));
        painter->setFont(opt.font);
        const QRect textRect = rect.adjusted(22, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          FCombo->DriveName(drive));
        painter->restore();
    }

private:
    TOxDriveComboBox* FCombo;
};

} // namespace

TOxDriveComboBox::TOxDriveComboBox(TDriveInfo& info, QWidget* parent)
    : TOxCustomComboBox(parent), FInfo(info) {
    setAccessibleName(QStringLiteral("Laufwerk"));
    SetDropDownCount(8);
    setItemDelegate(new TDriveItemDelegate(this));
    connect(this, &QComboBox::activated, this, &TOxDriveComboBox::ItemActivated);
    connect(this, &QComboBox::highlighted, this, &TOxDriveComboBox::ItemHighlighted);
    connect(this, &TOxCustomComboBox::CloseUp, this, &TOxDriveComboBox::ListClosed);
    // Runs after the delegate and connections are set; since BuildList blocks signals, the initial
    // item sends no DriveChanged.
    BuildList();
}

// ---- Properties ----

void TOxDriveComboBox::SetDisplayStyle(TVolumeDisplayStyle value) {
    FDisplayStyle = value;
    BuildList();
}

void TOxDriveComboBox::SetDriveTypes(TDriveTypes value) {
    FDriveTypes = value;
    BuildList();
}

void TOxDriveComboBox::SetShowNetwork(bool value) {
    FShowNetwork = value && FInfo.IsValid(TDriveInfo::NetworkDrive);
    BuildList();
}

// Beyond the type test every drive gets, the network entry also needs FShowNetwork.
bool TOxDriveComboBox::Lists(QChar drive) const {
    if (!inDriveRange(drive) || !FInfo.IsValid(drive))
        return false;
    if (drive == TDriveInfo::NetworkDrive && !FShowNetwork)
        return false;
    // A type outside 0..31 maps to no bit and is never listed.
    return FDriveTypes & DriveTypeBit(FInfo.Data(drive).DriveType);
}

void TOxDriveComboBox::BuildList() {
    // Keeps the index changes of clear, addItem and setCurrentIndex from reaching the connected
    // slots and other listeners.
    const QSignalBlocker blocker(this);
    clear();
    // With ShowNetwork the loop runs past 'Z' up to '\\'; every character in between is tested by
    // Lists like the letters.
    const char16_t last = FShowNetwork ? u'\\' : u'Z';
    for (char16_t c = u'A'; c <= last; ++c) {
        const QChar drive(c);
        if (!Lists(drive))
            continue;
        addItem(DriveName(drive));
        setItemData(count() - 1, drive, kDriveRole);
    }
    int index = IndexOfDrive(FDrive);
    // When Drive is no longer listed, the first item becomes both Drive and the committed drive
    // without DriveChanged; with no items the index stays -1 and nothing is selected.
    if (index < 0 && count() > 0) {
        index = 0;
        FDrive = FCommitted = DriveAt(0);
    }
    setCurrentIndex(index);
}

QChar TOxDriveComboBox::DriveAt(int index) const {
    // Out of range, including -1 for no current item, gives the null character, which the callers
    // treat as no drive.
    if (index < 0 || index >= count())
        return {};
    return itemData(index, kDriveRole).toChar();
}

int TOxDriveComboBox::IndexOfDrive(QChar drive) const {
    for (int i = 0; i < count(); ++i)
        if (DriveAt(i) == drive)
            return i;
    return -1;
}

// ---- Drive ----

void TOxDriveComboBox::SetDrive(QChar drive) {
    drive = drive.toUpper();
    if (drive == FDrive || !inDriveRange(drive))
        return;
    FInfo.ReadDriveStatus(drive, 0);
    // Lists asks the drive table as it is now, IndexOfDrive the items built earlier: a drive that
    // became valid after BuildList is refused until the list is rebuilt.
    if (!Lists(drive) || IndexOfDrive(drive) < 0)
        return;
    FCommitted = drive;
    TakeDrive(drive);
}

// Selects the item with signals blocked, so highlighted and activated do not re-enter;
// DriveChanged goes out only when FDrive really changes.
void TOxDriveComboBox::TakeDrive(QChar drive) {
    const int index = IndexOfDrive(drive);
    if (index >= 0 && index != currentIndex()) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(index);
    }
    if (drive == FDrive)
        return;
    FDrive = drive;
    emit DriveChanged(drive);
}

void TOxDriveComboBox::ItemHighlighted(int index) {
    // Moving through the open list: only Drive follows.
    if (ListOpen() && index >= 0)
        TakeDrive(DriveAt(index));
}

void TOxDriveComboBox::ItemActivated(int index) {
    const QChar drive = DriveAt(index);
    if (drive.isNull())
        return;
    FCommitted = drive;
    TakeDrive(drive);
    if (!FDriveView)
        return;
    // The tree is asked to enter the drive; TreeDrive then reads what the tree actually selected.
    FDriveView->Model()->SelectDrive(drive);
    const QChar treeDrive = TreeDrive();
    // The tree has no root for the drive: back to where the tree is.
    if (!treeDrive.isNull() && treeDrive != drive && IndexOfDrive(treeDrive) >= 0) {
        FCommitted = treeDrive;
        TakeDrive(treeDrive);
    }
}

// A dismissal undoes any highlighting: back to the committed drive, or, when that is no longer
// listed, to the current item's drive.
void TOxDriveComboBox::ListClosed(bool selectionOk) {
    if (selectionOk)
        return;
    if (IndexOfDrive(FCommitted) >= 0)
        TakeDrive(FCommitted);
    else
        TakeDrive(DriveAt(currentIndex()));
}

// ---- Tree ----

void TOxDriveComboBox::SetDriveView(TDriveView* view) {
    if (view == FDriveView)
        return;
    // Disconnecting an empty connection does nothing, so the first link needs no test.
    disconnect(FTreeLink);
    FDriveView = view;
    if (!view)
        return;
    // The context object is this, so the link ends when either side is destroyed; FDriveView, a
    // QPointer, turns null with the tree.
    FTreeLink = connect(view, &TDriveView::DirectoryChanged, this,
                        [this](const QString& path) { TreeDirectoryChanged(path); });
    const QChar treeDrive = TreeDrive();
    // SetDrive does not switch the tree, so taking over the tree's drive cannot bounce back to it.
    if (!treeDrive.isNull())
        SetDrive(treeDrive);
}

QChar TOxDriveComboBox::TreeDrive() const {
    if (!FDriveView)
        return {};
    const TDriveTreeModel* model = FDriveView->Model();
    // A tree with no selection gives the null character.
    return model->Selected() ? model->GetDrive(model->Selected()) : QChar();
}

void TOxDriveComboBox::TreeDirectoryChanged(const QString& path) {
    // The path's first character is taken as the drive letter; SetDrive upper-cases it and refuses
    // anything not listed.
    if (!path.isEmpty())
        SetDrive(path.front());
}

// ---- Drawing ----

QString TOxDriveComboBox::DriveName(QChar drive) const {
    if (!inDriveRange(drive))
        return {};
    return FInfo.VolumeName(drive, FDisplayStyle);
}

QIcon TOxDriveComboBox::DriveIcon(QChar drive) const {
    if (!inDriveRange(drive))
        return {};
    return platform::IconList::instance().icon(FInfo.ImageIndex(drive));
}

int TOxDriveComboBox::ItemHeight() const {
    // Example: a 13-pixel font gives 15, a 7-pixel font 12.
    return std::max(10, fontMetrics().height()) + 2;
}

QString TOxDriveComboBox::ItemDisplayText(int index) const {
    return DriveName(DriveAt(index));
}

QSize TOxDriveComboBox::minimumSizeHint() const {
    QSize size = TOxCustomComboBox::minimumSizeHint();
    // Keeps the minimum height at 12 pixels or more, whatever the base reports.
    size.setHeight(std::max(size.height(), 12));
    return size;
}

// The style draws frame and arrow with empty text and icon; icon and name are then painted into
// the edit field in the delegate's layout.
void TOxDriveComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QChar drive = DriveAt(currentIndex());
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    if (drive.isNull())
        return;
    const int top = field.top() + std::max(1, (field.height() - 16) / 2);
    DriveIcon(drive).paint(&painter, QRect(field.left() + 2, top, 16, 16));
    const QRect textRect = field.adjusted(22, 0, 0, 0);
    // With focus the name is drawn in highlight colours over a filled area that starts after the
    // icon.
    painter.setPen(palette().color(hasFocus() ? QPalette::HighlightedText : QPalette::Text));
    if (hasFocus())
        painter.fillRect(textRect, palette().color(QPalette::Highlight));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     DriveName(drive));
}
