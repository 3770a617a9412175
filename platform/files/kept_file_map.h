#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>

// A file's bytes mapped into memory instead of read into it: they cost the process none of
// its own memory, only pages of the system's file cache, which the system can take back and
// read again. Only a file that the system keeps from changing is mapped: nothing may hold it
// open for writing when it is mapped, and when anything opens it for writing or cuts it short
// later, the opener waits while its bytes are copied, at the same addresses, into the
// process's own memory or, for a file larger than the memory there is room for, into a file
// of the process's own without a name (see copyBeforeWriter). So the bytes seen never change
// under a reader, and a file cut short never takes away pages that a reader is about to
// touch. An editor that saves by writing a new file and renaming it into place never waits:
// the map keeps the old file's bytes.
class KeptFileMap
{
public:
    // The file at `path` mapped whole, or nullptr where it is not kept so: smaller than
    // `smallest` bytes, held open for writing, on a file system or a system that cannot tell
    // the process of a writer, or while many others are mapped already. A reader then reads
    // the file instead.
    static std::shared_ptr<KeptFileMap> map(const QString &path, qint64 smallest);

    ~KeptFileMap();
    KeptFileMap(const KeptFileMap &) = delete;
    KeptFileMap &operator=(const KeptFileMap &) = delete;

    const char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // Hands back the pages of [data, data + bytes) while they are still the file's: they are
    // read from the file again when next touched. Nothing once the bytes have been copied.
    void forgetPages(const char *data, std::size_t bytes) const;

private:
    KeptFileMap() = default;
    friend struct KeptFileMaps;

    const char *m_data = nullptr;
    std::size_t m_size = 0;
    QByteArray m_folder; // the file's folder, where a copy of it may go
    int m_handle = -1; // holds the system's promise to tell of a writer; -1 once copied
};
