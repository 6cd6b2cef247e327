#pragma once

#include "shell/TDirHistory.h"

#include <QWidget>

class QComboBox;
class QMenu;
class QToolButton;

// The row above a file window: back (with a drop-down of older entries), forward (with a
// drop-down of newer ones), the history box (DirHist1/DirHist2), up, root and the activate
// button. It owns the window's TDirHistory and shows it; what a click or a typed path means
// is the main window's to decide, so the bar only reports intent.
//
// Names follow the window number n: DirHist<n>, btnGoLeft<n>, btnGoRight<n>, btnRoot<n>,
// btnLV<n>Activate, and btnDirup1 / btnDirUp2 as the first window and the second spell it.
// Hints that name a path show it as plain text.
class TFileWindowBar : public QWidget {
    Q_OBJECT

public:
    TFileWindowBar(int number, QWidget* parent = nullptr);

    TDirHistory& History() { return FHistory; }
    const TDirHistory& History() const { return FHistory; }
    QComboBox* Box() const { return FBox; }

    // The list went to path: adds it to the history (TDirHistory::Add) and shows it.
    void AddDirectory(const QString& path);
    // Shows the history's items, index and text in the box and names the targets in the
    // back and forward hints.
    void ShowHistory();
    // The plain text of a button's hint (its tool tip without markup).
    static QString HintOf(const QToolButton* button);

    // Marks the window active (activate button down) or not; colour, when valid, is the
    // history box's background (the marking of the window without the focus), else the
    // box takes the palette's own.
    void SetActive(bool active);
    void SetBoxColor(const QColor& colour);
    void SetActivateButtonVisible(bool visible);

signals:
    // The box got the focus.
    void Entered();
    // Enter in the box (an empty text as the current directory), or the box was left with
    // a changed text.
    void PathTyped(const QString& text);
    // An entry was chosen from the box's list or a button's drop-down: its item index.
    void EntryChosen(int index);
    void BackClicked();
    void ForwardClicked();
    void UpClicked();
    void RootClicked();
    void ActivateClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(const QString& name, const QString& accessibleName, const QIcon& icon,
                           void (TFileWindowBar::*clicked)());
    void FillBackMenu();
    void FillForwardMenu();
    void FillMenu(QMenu* menu, const QStringList& paths, int firstIndex);
    void SetHint(QToolButton* button, const QString& text);
    void TakeTypedText();
    void RestoreText();

    TDirHistory FHistory;
    QComboBox* FBox = nullptr;
    QToolButton* FBack = nullptr;
    QToolButton* FForward = nullptr;
    QToolButton* FActivate = nullptr;
    QMenu* FBackMenu = nullptr;
    QMenu* FForwardMenu = nullptr;
    int FShowing = 0;
};
