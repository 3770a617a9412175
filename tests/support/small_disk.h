#pragma once

#include <QString>
#include <QTemporaryDir>

namespace olvenar_test {

// A disk of `bytes` of its own (a tmpfs) on a temporary folder, for the life of the object:
// what fills it fills only it. Mounting needs the system's leave (root, or the capability to
// mount); where it is refused, mounted() is false and whyNot() says why, for the test's skip.
class SmallDisk
{
public:
    explicit SmallDisk(long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path(); }
    // The room left on it, in bytes.
    long long freeBytes() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_whyNot;
};

} // namespace olvenar_test
