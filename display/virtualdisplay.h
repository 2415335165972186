#pragma once
#include "engine/streamdecoder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

// The device's side: reads the stream with the decoder, keeps the counts the window and the
// headless output show, and saves complete frames. Says nothing itself; problems are signals
// with their facts.
class VirtualDisplay : public QObject
{
    Q_OBJECT
public:
    // mode: the sender's mode whose black dots show dark.
    explicit VirtualDisplay(int width, int height, ColorMode mode, QObject *parent = nullptr);

    // Every complete frame is written there as frame-0001.png, … by its frame number.
    void setSaveFolder(const QString &folder) { m_saveFolder = folder; }
    static QString savedFrameName(int number);

    void feed(const QByteArray &bytes);

    const DecodedFrame &memory() const { return m_decoder.Current(); }
    int rowBeingWritten() const { return m_decoder.InFrame() ? m_decoder.CurrentRow() : -1; }
    ColorMode colorMode() const { return m_mode; }
    int framesEnded() const { return m_framesEnded; }
    qint64 bytesRead() const { return m_decoder.Offset(); }

signals:
    void frameEnded(const DecodedFrame &frame, qint64 milliseconds, quint32 checksum);
    void found(const Finding &finding);
    void updated(); // new bytes were read
    void saveFailed(const QString &path);

private:
    // The decoder's listener, handing its news to the display.
    class Events : public StreamDecoder::Listener
    {
    public:
        explicit Events(VirtualDisplay &display)
            : m_display(display)
        { }
        void FrameStarted(const DecodedFrame &) override { m_display.m_frameClock.restart(); }
        void FrameEnded(const DecodedFrame &frame) override { m_display.frameDone(frame); }
        void Found(const Finding &finding) override { emit m_display.found(finding); }

    private:
        VirtualDisplay &m_display;
    };

    void frameDone(const DecodedFrame &frame);

    Events m_events { *this };
    StreamDecoder m_decoder;
    QTimer m_quiet;
    ColorMode m_mode = ColorMode::Normal;
    QString m_saveFolder;
    QElapsedTimer m_frameClock;
    int m_framesEnded = 0;
};
