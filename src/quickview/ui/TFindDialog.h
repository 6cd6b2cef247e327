#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The modeless "Suchen" dialog: a search text with the options match case and whole word.
// It searches nothing itself; the window that shows it answers findRequested with the text
// or the hex viewer.
class TFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit TFindDialog(QWidget* parent = nullptr);

    QString FindText() const;
    void SetFindText(const QString& text);
    bool MatchCase() const;
    bool WholeWord() const;

signals:
    void findRequested(const QString& text, bool matchCase, bool wholeWord);

protected:
    // For the replace dialog, which adds its rows and buttons.
    TFindDialog(QWidget* parent, bool);
    void AddRow(const QString& label, QWidget* field);
    void AddButton(QPushButton* button);
    QLineEdit* FindEdit() const { return FFindEdit; }

private:
    void Build();
    void UpdateButtons();

    QLineEdit* FFindEdit = nullptr;
    QCheckBox* FMatchCase = nullptr;
    QCheckBox* FWholeWord = nullptr;
    QPushButton* FFindNext = nullptr;
    QGridLayout* FRows = nullptr;
    QVBoxLayout* FButtons = nullptr;
};
