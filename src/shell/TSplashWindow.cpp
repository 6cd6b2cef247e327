/*
 * Builds a fixed-size frameless splash window out of labels in a vertical layout, with a picture
 * drawn in code and a status line that the start-up code changes. The window is used before the
 * event loop runs, so ShowNow and SetStatus repaint at once instead of waiting for paint events to
 * be processed.
 */
#include "shell/TSplashWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Two overlapping panes, the program's mark, drawn so the splash needs no image file.
QPixmap splashPicture() {
    // The first pane spans x 4 to 56 and the second x 40 to 92, so they overlap by 16 pixels; the
    // second is drawn later and lies on top.
    QPixmap picture(96, 64);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 60, 120), 2));
    p.setBrush(QColor(200, 220, 245));
    p.drawRoundedRect(QRectF(4, 8, 52, 48), 4, 4);
    p.setBrush(QColor(120, 170, 225));
    p.drawRoundedRect(QRectF(40, 4, 52, 48), 4, 4);
    return picture;
}

} // namespace

// With no parent the splash is a top-level window of its own.
TSplashWindow::TSplashWindow() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("SplashWindow"));
    setAccessibleName(QStringLiteral("Norvane Pro/LX"));
    setFixedSize(302, 200);
    // The background is filled from the palette, so it is white whatever the style would paint.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    auto* picture = new QLabel(this);
    picture->setPixmap(splashPicture());
    picture->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Norvane Pro/LX"), this);
    QFont titleFont = title->font();
    // The title is six points larger than the label's default font.
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("Version 3.1"), this);
    version->setAlignment(Qt::AlignCenter);
    FStatus = new QLabel(QStringLiteral("Initialisieren..."), this);
    FStatus->setObjectName(QStringLiteral("SplashStatus"));
    FStatus->setAccessibleName(QStringLiteral("Status"));
    FStatus->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addWidget(version);
    // The stretch pushes the status line to the bottom of the window.
    layout->addStretch();
    layout->addWidget(FStatus);
}

void TSplashWindow::ShowNow() {
    // Centres on the primary screen's free area: with 1920 x 1040 at the origin, (959, 519) minus
    // the window's centre (150, 99) puts it at (809, 420); with no screen it keeps its default
    // position.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
    // Pending events are processed so the window appears, but user input is left out, so no click
    // or key acts during start-up.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSplashWindow::SetStatus(const QString& text) {
    FStatus->setText(text);
    // The label is repainted at once, since the start-up work keeps the event loop from painting.
    FStatus->repaint();
}

QString TSplashWindow::Status() const {
    return FStatus->text();
}
