#pragma once

#include <QByteArray>
#include <QString>

/**
 * The adapter's cover files: the current cover's bytes in a private file under
 * $XDG_RUNTIME_DIR/norv/ (the folder 0700, the file 0600), whose path goes to Norv instead of the
 * bytes. A file is named after this process and its content ("media-cover-<pid>-<hash>"), so a
 * new cover is a new path, written to a temporary file and renamed into place: Norv never reads
 * half a cover. Only the current cover is kept; the previous one goes once the new one is in
 * place, the last one at exit (a SIGTERM included), and files left by adapters that no longer
 * run (killed) when the next one starts.
 */
class CoverFiles
{
public:
    /** `folder` is where the files go; empty: the norv folder of the user's runtime directory. */
    explicit CoverFiles(const QString &folder = QString());
    ~CoverFiles();
    CoverFiles(const CoverFiles &) = delete;
    CoverFiles &operator=(const CoverFiles &) = delete;

    /** The path of a file holding `bytes`, empty when no private folder or file could be had.
     *  Empty `bytes` remove the current file. */
    QString publish(const QByteArray &bytes);
    /** Removes the current file. */
    void clear();

    /** Removes the current file of the process's CoverFiles from a signal handler. */
    static void removeCurrentFromSignalHandler();

private:
    bool ensureFolder();
    void removeStale();

    QString m_folder;
    bool m_folderChecked = false;
    bool m_folderUsable = false;
    QString m_current;
};
