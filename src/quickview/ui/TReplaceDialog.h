#pragma once

#include "quickview/ui/TFindDialog.h"

// The modeless "Ersetzen" dialog: the find dialog with a replacement text and the buttons
// "Ersetzen" and "Alle ersetzen".
class TReplaceDialog : public TFindDialog {
    Q_OBJECT

public:
    explicit TReplaceDialog(QWidget* parent = nullptr);

    QString ReplaceText() const;

signals:
    void replaceRequested(const QString& text, const QString& with, bool matchCase, bool wholeWord,
                          bool all);

private:
    QLineEdit* FReplaceEdit = nullptr;
};
