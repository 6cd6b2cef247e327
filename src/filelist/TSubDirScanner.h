#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class BackgroundJob;
}

// Adds up the size of everything below one folder of a file list, on a background thread of
// the lowest priority. Created waiting; the list starts it when one of its places is free.
// Links are not followed, the folder's device is not left; a folder that cannot be opened
// counts 0 bytes, a listing that fails partway gives no size. A terminated scanner never
// calls back.
class TSubDirScanner {
public:
    // The size (nothing when the count was not complete); runs on the thread that started
    // the scanner, only while it is not terminated.
    using TEnded = std::function<void(TSubDirScanner* scanner, std::optional<quint64> bytes)>;

    // name: the item's name in the list, to find it again; hostPath: the folder to count.
    TSubDirScanner(const QString& name, const QByteArray& hostPath);
    // Terminates; never waits for the thread.
    ~TSubDirScanner();
    TSubDirScanner(const TSubDirScanner&) = delete;
    TSubDirScanner& operator=(const TSubDirScanner&) = delete;

    // Starts the count; ended then runs on receiver's thread. Terminate (or destroy) the
    // scanner before receiver goes.
    void Start(QObject* receiver, TEnded ended);
    void Terminate();
    bool Started() const { return FJob != nullptr; }
    const QString& Name() const { return FName; }
    const QByteArray& HostPath() const { return FHostPath; }

    // For tests: how many counts run at this moment (of all lists), and the most that ran at
    // once since ResetMostAtOnce.
    static int RunningNow();
    static int MostAtOnce();
    static void ResetMostAtOnce();
    // For tests: called on the worker thread with the folder just before each count (a test
    // holds counts there to watch how many run at once). Set it only while no scanner runs.
    static void SetTestGate(std::function<void(const QByteArray& hostPath)> gate);

private:
    QString FName;
    QByteArray FHostPath;
    std::shared_ptr<platform::BackgroundJob> FJob;
};
