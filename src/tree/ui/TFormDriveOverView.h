#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class TDriveInfo;

// The drive overview ("Laufwerksübersicht"): one row per ready drive with its name, file
// system, serial number, size, used and free bytes and the free share, and a bold last row
// "Gesamt:" with the totals (ReadDriveOverview). The list is filled when the dialog is shown,
// on "&Aktualisieren" (ActRefresh) and when chkRemovable is clicked; the dialog then grows
// to show every row, but never past the screen's available height.
class TFormDriveOverView : public QDialog {
    Q_OBJECT

public:
    // info must outlive the dialog.
    explicit TFormDriveOverView(TDriveInfo& info, QWidget* parent = nullptr);

    // The state of chkRemovable ("&Entnehmbare Medien anzeigen") [false]; setting it does
    // not fill the list.
    bool ShowRemovable() const;
    void SetShowRemovable(bool value);

    // Reads the drives afresh and fills the list, the hourglass shown meanwhile.
    void FillList();
    // The height the dialog wants for rows list rows: the row height (at least 17) per row,
    // the part of the dialog outside the list, and the list's header and frame (at least 26).
    int WantedHeight(int rows) const;

    QTreeWidget* DriveList = nullptr;
    QCheckBox* chkRemovable = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* bntHelp = nullptr;

    static constexpr int kHelpContext = 2000;

signals:
    // "&Hilfe" was pressed: the owner opens the help topic.
    void HelpRequested(int helpContext);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void GrowToRows();
    void ScaleColumns();

    TDriveInfo& FInfo;
    bool FColumnsScaled = false;
};
