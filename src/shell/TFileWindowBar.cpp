#include "shell/TFileWindowBar.h"

#include "tree/ui/TOxComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {

const QChar kQuote = u'"';

// A menu entry shows a path as it is: "&" is no accelerator and a tab no column.
QString menuText(QString path) {
    return path.replace(u'&', QStringLiteral("&&")).replace(u'\t', u' ');
}

} // namespace

TFileWindowBar::TFileWindowBar(int number, QWidget* parent) : QWidget(parent) {
    const QString n = QString::number(number);
    setObjectName(QStringLiteral("PanelDirHist") + n);
    setAccessibleName(QStringLiteral("Verzeichnisleiste ") + n);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(1);
    QStyle* s = style();
    FBack = AddButton(QStringLiteral("btnGoLeft") + n, QStringLiteral("Zurück"),
                      s->standardIcon(QStyle::SP_ArrowBack), &TFileWindowBar::BackClicked);
    FForward = AddButton(QStringLiteral("btnGoRight") + n, QStringLiteral("Weiter"),
                         s->standardIcon(QStyle::SP_ArrowForward), &TFileWindowBar::ForwardClicked);
    FBackMenu = new QMenu(FBack);
    FForwardMenu = new QMenu(FForward);
    FBack->setMenu(FBackMenu);
    FForward->setMenu(FForwardMenu);
    for (QToolButton* b : {FBack, FForward})
        b->setPopupMode(QToolButton::MenuButtonPopup);
    connect(FBackMenu, &QMenu::aboutToShow, this, &TFileWindowBar::FillBackMenu);
    connect(FForwardMenu, &QMenu::aboutToShow, this, &TFileWindowBar::FillForwardMenu);

    auto* box = new TOxComboBox(this);
    // Typed text is completed by nothing: a path is applied only as typed.
    box->SetAutoComplete(false);
    FBox = box;
    FBox->setObjectName(QStringLiteral("DirHist") + n);
    // On Linux a screen reader reads an editable box by its text; the description names it.
    FBox->setAccessibleName(QStringLiteral("Verzeichnisverlauf ") + n);
    FBox->setAccessibleDescription(QStringLiteral("Verzeichnisverlauf ") + n);
    FBox->setEditable(true);
    FBox->setInsertPolicy(QComboBox::NoInsert);
    FBox->setMaxVisibleItems(TDirHistory::kStoredEntries);
    FBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FBox->setMinimumContentsLength(8);
    FBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FBox->setCompleter(nullptr);
    // The box holds the focus and hands keys and focus changes on to its line edit by
    // calling it directly: the box is where they are seen.
    FBox->installEventFilter(this);
    connect(FBox, &QComboBox::activated, this, [this](int index) {
        if (!FShowing)
            emit EntryChosen(index);
    });
    layout->addWidget(FBox, 1);

    AddButton(number == 1 ? QStringLiteral("btnDirup1") : QStringLiteral("btnDirUp") + n,
              QStringLiteral("Übergeordnetes Verzeichnis"),
              s->standardIcon(QStyle::SP_FileDialogToParent), &TFileWindowBar::UpClicked)
        ->setToolTip(QStringLiteral("Übergeordnetes Verzeichnis (Rücktaste)"));
    AddButton(QStringLiteral("btnRoot") + n, QStringLiteral("Root-Verzeichnis"),
              s->standardIcon(QStyle::SP_DriveHDIcon), &TFileWindowBar::RootClicked)
        ->setToolTip(QStringLiteral("Root-Verzeichnis"));
    FActivate =
        AddButton(QStringLiteral("btnLV%1Activate").arg(n),
                  QStringLiteral("Dateifenster %1 aktivieren").arg(n),
                  s->standardIcon(QStyle::SP_DialogApplyButton), &TFileWindowBar::ActivateClicked);
    FActivate->setCheckable(true);
    FActivate->setToolTip(QStringLiteral("Dateifenster aktivieren (Alt+%1)").arg(n));
    // The bar is as high as the box: the buttons take its height.
    for (QToolButton* b : findChildren<QToolButton*>())
        b->setFixedHeight(FBox->sizeHint().height());
    ShowHistory();
}

QToolButton* TFileWindowBar::AddButton(const QString& name, const QString& accessibleName,
                                       const QIcon& icon, void (TFileWindowBar::*clicked)()) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, clicked);
    layout()->addWidget(button);
    return button;
}

void TFileWindowBar::AddDirectory(const QString& path) {
    FHistory.Add(path);
    ShowHistory();
}

void TFileWindowBar::ShowHistory() {
    ++FShowing;
    const QStringList& items = FHistory.Items();
    bool same = FBox->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = FBox->itemText(i) == items.at(i);
    if (!same) {
        FBox->clear();
        FBox->addItems(items);
    }
    FBox->setCurrentIndex(FHistory.Index());
    FBox->setEditText(FHistory.Text());
    --FShowing;
    SetHint(FBack, FHistory.CanGoBack()
                       ? QStringLiteral("Zurück zu ") + kQuote + FHistory.BackTarget() + kQuote +
                             QStringLiteral(" (Alt+Links)")
                       : QStringLiteral("Zurück zum vorigen Verzeichnis (Alt+Links)"));
    SetHint(FForward, FHistory.CanGoForward()
                          ? QStringLiteral("Weiter zu ") + kQuote + FHistory.ForwardTarget() +
                                kQuote + QStringLiteral(" (Alt+Rechts)")
                          : QStringLiteral("Weiter zum nächsten Verzeichnis (Alt+Rechts)"));
}

void TFileWindowBar::SetHint(QToolButton* button, const QString& text) {
    // A tool tip that looks like markup would be rendered as such: a path is shown as
    // converted plain text, and the hint itself is kept for screen readers.
    button->setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    button->setAccessibleDescription(text);
}

QString TFileWindowBar::HintOf(const QToolButton* button) {
    return button->accessibleDescription();
}

void TFileWindowBar::FillBackMenu() {
    FillMenu(FBackMenu, FHistory.BackList(), FHistory.BackListStart());
}

void TFileWindowBar::FillForwardMenu() {
    FillMenu(FForwardMenu, FHistory.ForwardList(), 0);
}

void TFileWindowBar::FillMenu(QMenu* menu, const QStringList& paths, int firstIndex) {
    menu->clear();
    for (int row = 0; row < paths.size(); ++row) {
        QAction* entry = menu->addAction(menuText(paths.at(row)));
        const int index = firstIndex + row;
        connect(entry, &QAction::triggered, this, [this, index] { emit EntryChosen(index); });
    }
}

void TFileWindowBar::SetActive(bool active) {
    FActivate->setChecked(active);
    // Image 0 for the active window, image 1 for the other.
    // The other window's image is the same mark, greyed: a cross would read as "close".
    const QIcon mark = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QSize size = FActivate->iconSize();
    FActivate->setIcon(active ? mark
                              : QIcon(mark.pixmap(size, devicePixelRatioF(), QIcon::Disabled)));
}

void TFileWindowBar::SetBoxColor(const QColor& colour) {
    QPalette palette = FBox->palette();
    palette.setColor(QPalette::Base, colour.isValid()
                                         ? colour
                                         : FBox->style()->standardPalette().color(QPalette::Base));
    // The line edit paints the box's field: it takes the same background.
    FBox->setPalette(palette);
    FBox->lineEdit()->setPalette(palette);
}

void TFileWindowBar::SetActivateButtonVisible(bool visible) {
    FActivate->setVisible(visible);
}

void TFileWindowBar::TakeTypedText() {
    const QString text = FBox->currentText();
    emit PathTyped(text.isEmpty() ? FHistory.Text() : text);
}

void TFileWindowBar::RestoreText() {
    FHistory.RestoreText();
    ShowHistory();
    FBox->lineEdit()->selectAll();
}

bool TFileWindowBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FBox->hidePopup();
            TakeTypedText();
            return true;
        }
        if (key == Qt::Key_Escape && !FBox->view()->isVisible()) {
            RestoreText();
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (watched == FBox)
            emit Entered();
        break;
    case QEvent::FocusOut: {
        // The box's own list takes the focus while it is open: that is no leaving.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (watched == FBox && reason != Qt::PopupFocusReason && !FBox->view()->isVisible() &&
            !FBox->currentText().isEmpty() && FBox->currentText() != FHistory.Text())
            TakeTypedText();
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
