#pragma once

#include "filelist/TDirLoader.h"
#include "filelist/TFileRec.h"
#include "filelist/TRecordBuilder.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Builds the records of entries the program itself made in a list's folder. It holds its
// own copy of the list's request, so it may run on any thread, and it shows every entry
// whatever the list's mask says: the user is to see what was made.
class TEntryRecordMaker {
public:
    explicit TEntryRecordMaker(TLoadRequest request);
    TEntryRecordMaker(const TEntryRecordMaker&) = delete;
    TEntryRecordMaker& operator=(const TEntryRecordMaker&) = delete;

    const QByteArray& HostDir() const { return FRequest.HostDir; }
    // The record of the entry hostName of the folder, listed as name; false when the entry
    // cannot be read (gone meanwhile).
    bool Make(const QByteArray& hostName, const QString& name, TFileRec& rec);

private:
    TLoadRequest FRequest;
    TRecordBuilder FBuilder; // refers to FRequest: declared after it
};

// Builds the records of entries while a run of the engine is still making more, on a thread
// of its own at the lowest priority: with a core to spare it keeps up with the run, else it
// takes its turn when the run waits or ends, and never slows the copying. A paste of 20,000
// files finds their records ready instead of holding the window while it reads them again.
class TBackgroundRecordMaker {
public:
    explicit TBackgroundRecordMaker(TLoadRequest request);
    // Stops the thread; records not taken are dropped.
    ~TBackgroundRecordMaker();
    TBackgroundRecordMaker(const TBackgroundRecordMaker&) = delete;
    TBackgroundRecordMaker& operator=(const TBackgroundRecordMaker&) = delete;

    const QByteArray& HostDir() const { return FMaker.HostDir(); }
    // From any thread: one more entry of the folder, by its host name and the name the list
    // shows.
    void Add(const QByteArray& hostName, const QString& name);
    // Waits until every entry added so far has its record.
    void WaitIdle();
    // Waits as WaitIdle and hands the records over, in the order they were added; entries
    // that could not be read are left out.
    std::vector<TFileRec> Take();

private:
    void Work();

    TEntryRecordMaker FMaker;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FIdle;
    std::deque<std::pair<QByteArray, QString>> FQueue;
    std::vector<TFileRec> FRecords;
    bool FBusy = false;
    bool FStop = false;
    std::thread FThread; // last: starts when everything it uses exists
};
