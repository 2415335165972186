#pragma once
#include <QImage>
#include <QString>

// Writes frames as PNG files into one folder, each as a file of its own: never through a link
// someone put in its place, never over a file already there, and never left behind cut short
// when a write fails. Numbers go on after the highest frame-NNNN.png the folder held.
class FrameSaver
{
public:
    FrameSaver() = default;
    ~FrameSaver();
    FrameSaver(const FrameSaver &) = delete;
    FrameSaver &operator=(const FrameSaver &) = delete;

    static QString FileName(qint64 number); // frame-0001.png, ...

    // Opens the folder and finds the numbers taken; false with osError() if it cannot be read.
    bool Open(const QString &folder);
    bool IsOpen() const { return m_folder >= 0; }
    QString Folder() const { return m_path; }
    // The highest frame number the folder held when opened, 0 if none.
    qint64 HighestFound() const { return m_offset; }

    // Saves the frame with this number (counted from the highest found). False with path()
    // and osError() when it could not be written; nothing is left under that name then.
    bool Save(const QImage &picture, int frameNumber);
    QString Path() const { return m_lastPath; }
    int OsError() const { return m_osError; }

private:
    bool Fail(int error);
    bool Write(const QString &name, const QByteArray &bytes);

    int m_folder = -1; // the folder held open, so a rename or a swapped path cannot redirect it
    QString m_path;
    qint64 m_offset = 0;
    QString m_lastPath;
    int m_osError = 0;
};
