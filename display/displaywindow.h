#pragma once
#include "engine/streamdecoder.h"

#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QTimer>
#include <QWidget>

#include <deque>

class DotView;
class QLabel;
class QListWidget;
class VirtualDisplay;

// The stand-in device on the screen: the dots, and below them the frame count, the bytes a
// second, the time the last frame took, the device path, the polarity shown and the findings.
class DisplayWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxListedFindings = 500;
    // New lines go into the list together, at most this often.
    static constexpr int kListIntervalMs = 50;

    DisplayWindow(VirtualDisplay &display, const QString &devicePath, QWidget *parent = nullptr);

    DotView *Dots() const { return m_dots; }
    QLabel *FramesLabel() const { return m_frames; }
    QLabel *PolarityLabel() const { return m_polarity; }
    QLabel *RateLabel() const { return m_rate; }
    QListWidget *FindingsList() const { return m_findings; }

private:
    void ShowRate();
    void FrameEnded(const DecodedFrame &frame, qint64 milliseconds);
    // A finding, or a line of its own when text is not empty.
    struct Line
    {
        Finding finding;
        QString text;
    };
    void AddLine(Line line);
    void ListPending();

    VirtualDisplay &m_display;
    DotView *m_dots = nullptr;
    QLabel *m_frames = nullptr;
    QLabel *m_rate = nullptr;
    QLabel *m_lastFrame = nullptr;
    QLabel *m_device = nullptr;
    QLabel *m_polarity = nullptr;
    QListWidget *m_findings = nullptr;
    // Lines waiting for the list, the newest kMaxListedFindings at most: laid out one by one,
    // a stream of garbage kept the window too busy to see its close box or a signal.
    std::deque<Line> m_pending;
    QTimer m_listTimer;
    QTimer m_rateTimer;
    QElapsedTimer m_rateClock;
    // Bytes read by each of the last ticks, at the time of each: the rate is over the last second.
    QList<QPair<qint64, qint64>> m_rateSamples;
    // Bytes a second over the last frame from its start command to its end; -1 before one.
    qint64 m_lastFrameRate = -1;
};
