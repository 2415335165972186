#pragma once
#include "picturefile.h"
#include "pictureloader.h"

#include <QObject>
#include <QThreadPool>

#include <atomic>

// Loads pictures away from the thread that asks, so that a window and a running send stay
// responsive while a large or hostile file is read. Only the newest request counts: a load
// asked for earlier is dropped when it ends, and skipped when it has not started.
class PictureLoads : public QObject
{
    Q_OBJECT
public:
    explicit PictureLoads(QObject *parent = nullptr);
    ~PictureLoads() override; // waits for a load still running

    // decodeSize as for LoadPicture(); finish, when given, turns the decoded picture into what
    // is delivered (the conversion), on the same worker thread.
    using Finish = std::function<QImage(const QImage &decoded)>;
    void Request(const PictureFile &file, const DecodeSize &decodeSize = {},
                 const Finish &finish = {});
    // Whether the newest request has not been answered yet.
    bool IsPending() const { return m_pending; }

signals:
    // The newest request's result, on the thread this object lives in.
    void Loaded(const PictureFile &file, const LoadedPicture &picture);

private:
    QThreadPool m_pool;
    std::atomic<quint64> m_newest = 0;
    bool m_pending = false;
};
