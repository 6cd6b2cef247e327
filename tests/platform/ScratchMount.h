#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>

// A file system of its own, mounted on a temporary directory for one test and unmounted
// when the object goes, on every path out of the test. tmpfs holds user extended
// attributes (since Linux 6.6); ramfs holds none, so it stands for a file system where
// the DOS attributes cannot be stored.
class ScratchMount {
public:
    // options: the file system's mount options ("size=1m" makes a full disk of a tmpfs).
    explicit ScratchMount(const char* type, const char* options = nullptr) {
        if (m_dir.isValid())
            m_mounted = ::mount(type, path().constData(), type, 0, options) == 0;
    }
    ~ScratchMount() {
        if (m_mounted)
            ::umount2(path().constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool isMounted() const { return m_mounted; }
    QByteArray path() const { return QFile::encodeName(m_dir.path()); }
    QByteArray file(const char* name) const { return path() + '/' + name; }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
