#pragma once

#include "fileops/SizeCount.h"
#include "platform/FileSystemOps.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QCheckBox;
class QLabel;
class QThread;

// "Eigenschaften" of one or several files and folders: name, type, place, size and contents
// (counted on a worker thread: links are not followed and no other device is entered),
// dates, and the attributes "Schreibgeschützt", "Versteckt" and "Archiv", which OK sets
// through the platform's attribute functions. A box that differs among the items is
// partly checked and, left so, changes nothing. An item that was replaced or removed since
// the dialog read it is left alone and reported.
class TPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    // paths: Windows paths, at least one; all in one folder or a single folder.
    explicit TPropertiesDialog(const QStringList& paths, QWidget* parent = nullptr);
    ~TPropertiesDialog() override;

    // The text of a field by its objectName ("Name", "Type", "Place", "Size", "Contents",
    // "Created", "Modified", "Accessed").
    QString FieldText(const QString& field) const;
    bool SizeDone() const { return FSizeDone; }

    void accept() override;

signals:
    // The background count has finished and the size fields show it.
    void SizeCounted();

private:
    struct TItem {
        QString Path;
        QByteArray Host;
        platform::fsops::EntryStat Stat;
        quint32 Attributes = 0;
    };
    QLabel* AddField(const QString& name, const QString& caption, const QString& text);
    QCheckBox* AddAttribute(const QString& name, const QString& caption, quint32 bit);
    void ShowDates();
    void StartCount();
    void ShowCount(const TSizeCount& count);
    // Applies the boxes to one item; false after reporting a failure.
    bool ApplyAttributes(const TItem& item);

    QList<TItem> FItems;
    QWidget* FForm;
    QList<std::pair<QCheckBox*, quint32>> FAttributeBoxes;
    QThread* FCounter = nullptr;
    std::shared_ptr<std::atomic<bool>> FCancel;
    bool FSizeDone = false;
};
