#pragma once

#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class TDirScanner;

// The quick view's page for a folder: its name and creation time, and the number of files,
// the number of folders and the total size of everything below it, counted by a
// TDirScanner in the background. At most one scanner belongs to the panel; a new folder
// terminates it, and a terminated scanner never writes to the panel.
class TOxDirPanel : public QWidget {
    Q_OBJECT

public:
    // The rows, in the order shown.
    enum TRow { rName, rCreated, rFiles, rFolders, rTotal, kRowCount };

    explicit TOxDirPanel(QWidget* parent = nullptr);
    ~TOxDirPanel() override;

    QString DirName() const { return FDirName; }
    // Starts showing the folder at windowsPath (empty: nothing): name and creation time at
    // once, the counts and the total as "?" until its scanner reports. Does nothing when
    // windowsPath is the folder shown already.
    void SetDirName(const QString& windowsPath);
    // Puts the value column right of the widest caption, in the panel's font.
    void Relayout();

    // The text a row shows.
    QString ValueText(TRow row) const;
    // A scanner counts for the folder shown.
    bool Scanning() const { return FScanner != nullptr; }

signals:
    // The counts of the folder shown have arrived.
    void CountsShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetValue(TRow row, const QString& text);
    void FitValue(QLabel* value);
    void ShowCounts(quint64 files, quint64 folders, quint64 bytes);
    void ScannerFinished();
    void PlaceRows(int valueLeft);

    QString FDirName;
    int FValueLeft = 0;
    std::array<QLabel*, kRowCount> FCaptions{};
    std::array<QLabel*, kRowCount> FValues{};
    std::unique_ptr<TDirScanner> FScanner;
};
