/*
 * Hosts every viewer as a page of one stacked layout beside two pages of its own, an empty page
 * meaning no viewer and a label for error sentences, so showing any page hides all the others.
 */
#include "quickview/ui/TQuickViewPanel.h"

#include "platform/ui/MessageBox.h"

#include <QLabel>
#include <QStackedLayout>

TQuickViewPanel::TQuickViewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PanelBottom"));
    setAccessibleName(QStringLiteral("Dateianzeige"));
    FStack = new QStackedLayout(this);
    FStack->setContentsMargins(0, 0, 0, 0);
    // An empty page stands for "no viewer", so hiding every viewer leaves a blank panel.
    FEmpty = new QWidget(this);
    FEmpty->setObjectName(QStringLiteral("NoViewer"));
    FStack->addWidget(FEmpty);
    FErrorPanel = new QLabel(this);
    FErrorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    FErrorPanel->setAccessibleName(QStringLiteral("Meldung der Dateianzeige"));
    FErrorPanel->setAlignment(Qt::AlignCenter);
    FErrorPanel->setWordWrap(true);
    // Plain text, so a file name holding markup characters is shown literally.
    FErrorPanel->setTextFormat(Qt::PlainText);
    FErrorPanel->setFrameShape(QFrame::Box);
    FErrorPanel->setAutoFillBackground(true);
    QPalette palette = FErrorPanel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    FErrorPanel->setPalette(palette);
    FStack->addWidget(FErrorPanel);
}

void TQuickViewPanel::AddViewer(QWidget* viewer) {
    FStack->addWidget(viewer);
    // Adding a page resets the panel to the empty page, so a new viewer is never shown before
    // ShowViewer picks it.
    FStack->setCurrentWidget(FEmpty);
}

void TQuickViewPanel::ShowViewer(QWidget* viewer) {
    // A widget that was never added, or nullptr, falls back to the empty page instead of leaving
    // the previous viewer visible.
    FStack->setCurrentWidget(viewer && FStack->indexOf(viewer) >= 0 ? viewer : FEmpty);
}

QWidget* TQuickViewPanel::VisibleViewer() const {
    QWidget* current = FStack->currentWidget();
    return current == FEmpty ? nullptr : current;
}

bool TQuickViewPanel::IsShowing(const QWidget* viewer) const {
    return viewer && FStack->currentWidget() == viewer;
}

void TQuickViewPanel::ShowError(const QString& sentence) {
    FErrorPanel->setText(sentence);
    FErrorPanel->setAccessibleDescription(sentence);
    FStack->setCurrentWidget(FErrorPanel);
    platform::messageBeep(platform::MessageError);
}

QString TQuickViewPanel::ErrorText() const {
    return FErrorPanel->text();
}
