#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

// The host of the quick view's viewers: exactly one of them (or none) is visible at a time,
// and a sentence about a file that cannot be shown takes the place of all of them in the
// error panel. The panel knows nothing of files; the quick view's commands choose and fill
// the viewers.
class TQuickViewPanel : public QWidget {
    Q_OBJECT

public:
    explicit TQuickViewPanel(QWidget* parent = nullptr);

    // Takes viewer as one of the panel's viewers (the panel becomes its parent); hidden until
    // shown.
    void AddViewer(QWidget* viewer);
    // Makes viewer the one visible viewer; nullptr hides every viewer.
    void ShowViewer(QWidget* viewer);
    // The visible viewer (the error panel included), or nullptr.
    QWidget* VisibleViewer() const;
    bool IsShowing(const QWidget* viewer) const;

    // Shows sentence in the error panel and gives the error beep.
    void ShowError(const QString& sentence);
    QLabel* ErrorPanel() const { return FErrorPanel; }
    QString ErrorText() const;

private:
    QStackedLayout* FStack;
    QWidget* FEmpty;
    QLabel* FErrorPanel;
};
