#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

// The private working folder of one running instance: "tmp1.txt" (what a run reads),
// "tmp2.txt" (what it writes) and the command's error output live here, never in the
// current directory, so a run cannot overwrite a user's own file of that name, no other user
// can plant a link in it, and two running copies keep apart. Made on first use, readable by
// the user alone, and removed with everything in it when the object goes.
class ExchangeFolder
{
public:
    // `parent` is where the folder is made; empty means the system's temporary folder.
    explicit ExchangeFolder(QString parent = QString());
    ~ExchangeFolder();
    ExchangeFolder(const ExchangeFolder &) = delete;
    ExchangeFolder &operator=(const ExchangeFolder &) = delete;

    // Makes the folder if it does not exist (again) or can no longer be written to; on failure
    // `error` says why.
    bool ensure(QString *error);

    QString path() const;
    QString inputPath() const;
    QString outputPath() const;
    QString errorOutputPath() const;

private:
    QString m_parent;
    std::unique_ptr<QTemporaryDir> m_dir;
};
