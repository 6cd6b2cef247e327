#pragma once

#include <QWidget>

class QLabel;

// The window shown while the program starts: borderless, 302 x 200 pixels, centred,
// white, with the program's picture, its version and a line telling what it does.
class TSplashWindow : public QWidget {
    Q_OBJECT

public:
    TSplashWindow();

    // Shows the window and paints it at once, before the event loop runs.
    void ShowNow();
    // Sets the status line ("Verzeichnisse lesen", "Dateien lesen") and repaints it.
    void SetStatus(const QString& text);
    QString Status() const;

private:
    QLabel* FStatus;
};
