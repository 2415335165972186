/*
 * Builds the status window and keeps it in step with a VirtualDisplay through that object's
 * signals and two timers. Memory updates go straight to the dot view, and a frame's end refreshes
 * the count and the frame time. Findings and save failures are queued instead and reach the list
 * in batches, while the byte rate is polled on a repeating timer. The display is held by reference
 * and read from the timers too, so it has to outlive the window.
 */
#include "displaywindow.h"

#include "dotview.h"
#include "messages/findingtext.h"
#include "virtualdisplay.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRateIntervalMs = 250;
constexpr int kRateWindowMs = 1000;

} // namespace

DisplayWindow::DisplayWindow(VirtualDisplay &display, const QString &devicePath, QWidget *parent)
    : QWidget(parent)
    , m_display(display)
{
    const DecodedFrame &memory = display.Memory();
    setWindowTitle(tr("Morvane virtual display %1 × %2").arg(memory.width).arg(memory.height));

    m_dots = new DotView(memory.width, memory.height, display.Mode(), this);
    m_frames = new QLabel(this);
    m_rate = new QLabel(this);
    m_lastFrame = new QLabel(this);
    m_device = new QLabel(devicePath, this);
    m_device->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_polarity = new QLabel(display.Mode() == ColorMode::Inverted
                                ? tr("inverted: a '1' shows as a dark dot")
                                : tr("normal: a '0' shows as a dark dot"),
                            this);
    m_findings = new QListWidget(this);
    // Five text lines at most, which leaves spare height to the dots, the only item in the layout
    // with a stretch.
    m_findings->setMaximumHeight(m_findings->fontMetrics().height() * 5);
    m_findings->setUniformItemSizes(true); // one line each: no need to measure every one

    auto *status = new QGridLayout;
    const auto row = [&](int at, const QString &name, QLabel *value) {
        status->addWidget(new QLabel(name, this), at, 0);
        status->addWidget(value, at, 1);
    };
    row(0, tr("Frames:"), m_frames);
    row(1, tr("Bytes a second:"), m_rate);
    row(2, tr("Last frame took:"), m_lastFrame);
    row(3, tr("Device:"), m_device);
    row(4, tr("Shows:"), m_polarity);
    status->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_dots, 1);
    layout->addLayout(status);
    layout->addWidget(new QLabel(tr("Findings:"), this));
    layout->addWidget(m_findings);

    m_frames->setText(QStringLiteral("0"));
    m_rate->setText(QStringLiteral("0"));
    m_lastFrame->setText(tr("no frame yet"));
    // Shows what the memory holds already, with no row marked, rather than waiting for the first
    // Updated signal.
    m_dots->ShowMemory(memory, -1);

    connect(&display, &VirtualDisplay::Updated, this,
            [this] { m_dots->ShowMemory(m_display.Memory(), m_display.RowBeingWritten()); });
    connect(&display, &VirtualDisplay::FrameEnded, this,
            [this](const DecodedFrame &frame, qint64 ms) { FrameEnded(frame, ms); });
    connect(&display, &VirtualDisplay::Found, this, [this](const Finding &finding) {
        AddLine({ finding, {} });
    });
    connect(&display, &VirtualDisplay::SaveFailed, this, [this](const QString &path, int error) {
        AddLine({ {}, SaveFailureText(path, error) });
    });
    // Single-shot, and AddLine starts it only when it is idle. A steady stream of lines therefore
    // can't keep pushing the listing back.
    m_listTimer.setSingleShot(true);
    m_listTimer.setInterval(kListIntervalMs);
    connect(&m_listTimer, &QTimer::timeout, this, &DisplayWindow::ListPending);

    // The clock has to run before the first tick, since ShowRate stamps its samples with it.
    m_rateClock.start();
    m_rateTimer.setInterval(kRateIntervalMs);
    connect(&m_rateTimer, &QTimer::timeout, this, &DisplayWindow::ShowRate);
    m_rateTimer.start();
}

// Measures from the newest sample that is at least kRateWindowMs old. With ticks at 250, 500 ...
// 1500 ms, the last one drops the sample of 250, because the one of 500 is already 1000 ms back,
// and the rate covers 500 to 1500. Late ticks make the span longer than a second, not shorter.
// Until a second has passed, the first sample taken is the base.
void DisplayWindow::ShowRate()
{
    const qint64 now = m_rateClock.elapsed();
    const qint64 bytes = m_display.BytesRead();
    m_rateSamples.append({ now, bytes });
    while (m_rateSamples.size() > 2 && now - m_rateSamples[1].first >= kRateWindowMs)
        m_rateSamples.removeFirst();
    const auto &[then, before] = m_rateSamples.first();
    // On the first tick the only sample is the one just added, so the span is 0 and can't be
    // divided by; the label keeps its text.
    if (now <= then)
        return;
    const qint64 rate = (bytes - before) * 1000 / (now - then);
    // Between frames the line is idle: the last frame's own rate says more than a 0.
    if (rate == 0 && m_lastFrameRate >= 0)
        m_rate->setText(tr("%1 (the last frame)").arg(QLocale().toString(m_lastFrameRate)));
    else
        m_rate->setText(QLocale().toString(rate));
}

void DisplayWindow::FrameEnded(const DecodedFrame &frame, qint64 milliseconds)
{
    // Bytes times 1000 over milliseconds: 3,840 bytes in 400 ms give 9,600 a second. A frame that
    // took 0 ms counts as 1 ms, to avoid dividing by zero.
    m_lastFrameRate
        = (frame.endOffset - frame.startOffset) * 1000 / std::max<qint64>(1, milliseconds);
    m_frames->setText(QLocale().toString(m_display.FramesEnded()));
    const QString seconds = QLocale().toString(double(milliseconds) / 1000, 'f', 2);
    m_lastFrame->setText(frame.complete ? tr("%1 s (frame %2)").arg(seconds).arg(frame.number)
                                        : tr("%1 s (frame %2, cut short after %3 rows)")
                                              .arg(seconds)
                                              .arg(frame.number)
                                              .arg(frame.rowsEnded));
}

void DisplayWindow::AddLine(Line line)
{
    // Older lines than the list keeps are never shown: dropped here, unworded.
    m_pending.push_back(std::move(line));
    // One line is added at a time, so dropping one is enough to hold the limit. ListPending relies
    // on that limit when it makes room.
    if (m_pending.size() > std::size_t(kMaxListedFindings))
        m_pending.pop_front();
    if (!m_listTimer.isActive())
        m_listTimer.start();
}

void DisplayWindow::ListPending()
{
    // Findings are put into words only here, so a flood costs at most kMaxListedFindings wordings
    // a batch.
    QStringList lines;
    lines.reserve(qsizetype(m_pending.size()));
    for (const Line &line : m_pending)
        lines << (line.text.isEmpty() ? FindingText(line.finding, m_display.Memory().width)
                                      : line.text);
    m_pending.clear();
    // The list keeps the newest; one removal, one insertion, one layout.
    const int over = m_findings->count() + int(lines.size()) - kMaxListedFindings;
    // With 480 lines listed and 30 new ones, over is 10 and the ten oldest go. A batch never
    // exceeds the limit, so over can't be more than the rows the list has. Removing before adding
    // keeps the list from passing its limit even briefly.
    if (over > 0)
        m_findings->model()->removeRows(0, over);
    m_findings->addItems(lines);
    m_findings->scrollToBottom();
}

#include "moc_displaywindow.cpp"
