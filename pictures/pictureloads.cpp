#include "pictureloads.h"

#include <QMetaObject>

PictureLoads::PictureLoads(QObject *parent)
    : QObject(parent)
{
    // Two threads: a newer load need not wait behind an older one that is still running;
    // more would only hold more decoded pictures in memory at once.
    m_pool.setMaxThreadCount(2);
}

PictureLoads::~PictureLoads()
{
    m_newest = 0; // loads not yet started are skipped
    m_pool.clear();
    m_pool.waitForDone();
}

void PictureLoads::Request(const PictureFile &file, const DecodeSize &decodeSize,
                           const Finish &finish)
{
    const quint64 serial = ++m_newest;
    m_pending = true;
    m_pool.start([this, file, serial, decodeSize, finish] {
        if (m_newest != serial)
            return; // superseded before it began
        LoadedPicture picture = LoadPicture(file, decodeSize);
        if (picture.Ok() && finish && m_newest == serial)
            picture.image = finish(picture.image);
        // Queued to this object's thread: posted events to an object that is destroyed are
        // dropped with it, and the destructor waits for this task first in any case.
        QMetaObject::invokeMethod(
            this,
            [this, file, serial, picture = std::move(picture)] {
                if (m_newest != serial)
                    return;
                m_pending = false;
                emit Loaded(file, picture);
            },
            Qt::QueuedConnection);
    });
}

#include "moc_pictureloads.cpp"
