#pragma once
#include "framesaver.h"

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

    // Every complete frame is saved there from now on, as a new frame-NNNN.png numbered by the
    // frame's number after the highest one the folder already held. False if the folder cannot
    // be read; see Saver(). A frame that cannot be saved ends the saving (SaveFailed()).
    bool SetSaveFolder(const QString &folder) { return m_saver.Open(folder); }
    const FrameSaver &Saver() const { return m_saver; }
    bool SavingFailed() const { return m_saveFailed; }

    void Feed(const QByteArray &bytes);

    const DecodedFrame &Memory() const { return m_decoder.Current(); }
    int RowBeingWritten() const { return m_decoder.InFrame() ? m_decoder.CurrentRow() : -1; }
    ColorMode Mode() const { return m_mode; }
    int FramesEnded() const { return m_framesEnded; }
    qint64 BytesRead() const { return m_decoder.Offset(); }

signals:
    void FrameEnded(const DecodedFrame &frame, qint64 milliseconds, quint32 checksum);
    void Found(const Finding &finding);
    void Updated(); // new bytes were read
    void SaveFailed(const QString &path, int osError); // once: no frame is saved after it

private:
    // The decoder's listener, handing its news to the display.
    class Events : public StreamDecoder::Listener
    {
    public:
        explicit Events(VirtualDisplay &display)
            : m_display(display)
        { }
        void FrameStarted(const DecodedFrame &) override { m_display.m_frameClock.restart(); }
        void FrameEnded(const DecodedFrame &frame) override { m_display.FrameDone(frame); }
        void Found(const Finding &finding) override { emit m_display.Found(finding); }

    private:
        VirtualDisplay &m_display;
    };

    void FrameDone(const DecodedFrame &frame);

    Events m_events { *this };
    StreamDecoder m_decoder;
    QTimer m_quiet;
    ColorMode m_mode = ColorMode::Normal;
    FrameSaver m_saver;
    bool m_saveFailed = false;
    QElapsedTimer m_frameClock;
    int m_framesEnded = 0;
};
