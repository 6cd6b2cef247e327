#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace platform {
class BackgroundJob;
}

// Counts the files, folders and bytes below one folder on a background thread of the lowest
// priority and reports once, on the thread that created it. Links are not followed, the
// folder's device is not left. A count that met a folder whose listing failed partway
// reports nothing; a terminated scanner never reports, not even a report already on its way.
class TDirScanner : public QObject {
    Q_OBJECT

public:
    // Starts counting hostFolder at once.
    explicit TDirScanner(const QByteArray& hostFolder, QObject* parent = nullptr);
    // Terminates the scan; the thread ends by itself soon after.
    ~TDirScanner() override;

    // The scan stops at its next entry; no signal follows. Never waits for the thread.
    void Terminate();
    bool Terminated() const;
    QByteArray HostFolder() const { return FHostFolder; }

signals:
    // The count below the folder, when it was complete.
    void Reported(quint64 files, quint64 folders, quint64 bytes);
    // The thread ended (after Reported, when there was a report).
    void Finished();

private:
    QByteArray FHostFolder;
    std::shared_ptr<platform::BackgroundJob> FJob;
};
