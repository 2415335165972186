/*
 * Shows the splash and slides it to the right with two timers. The slow one, or a click on the
 * picture, arms the slide; the fast one ticks from the start but moves nothing until then.
 * Initialise() starts both, and the first showing of the window sets the position the slide begins
 * from.
 */
#include "splashwindow.h"

#include "resources/art.h"
#include "ui/twips.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("Form2");
    setWindowTitle("Form2");
    setWindowIcon(QIcon(Art::Icon()));
    setFixedSize(Dots(13080), Dots(5535));

    m_picture = new QLabel(this);
    m_picture->setObjectName("Image1");
    const QPixmap picture(Art::SplashPicture());
    m_picture->setPixmap(picture);
    // Its top 8 rows lie above the window's edge.
    m_picture->setGeometry(0, -Dots(120), picture.width(), picture.height());
    // A QLabel has no click signal, so its mouse releases are caught in eventFilter().
    m_picture->installEventFilter(this);

    m_inert = new QWidget(this);
    m_inert->setObjectName("Image2");
    m_inert->setGeometry(TwipsRect(120, 120, 11895, 5175));
    // Lies above the picture as its sibling, so presses on it never reach the picture or its
    // filter.
    m_inert->raise();

    m_timer1.setObjectName("Timer1");
    m_timer2.setObjectName("Timer2");
    m_timer2.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, [this] { m_slideArmed = 1; });
    connect(&m_timer2, &QTimer::timeout, this, &SplashWindow::SlideTick);
}

void SplashWindow::Initialise()
{
    m_timer1.start(2000);
    m_timer2.start(1);
    m_slideStep = 1;
}

void SplashWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Read after the move, so the slide starts from where the window really stands.
    m_leftTwips = double(x()) * kTwipsPerDot;
}

bool SplashWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picture && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release goes to the widget that was pressed, so it can lie outside the picture; such a
        // release is swallowed without counting as a click.
        if (m_picture->rect().contains(mouse->position().toPoint()))
            PictureClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::PictureClicked()
{
    m_slideArmed = 1;
    ++m_clickCount;
    // The first click starts the slide without waiting; the second jumps to the end, where the
    // next tick finishes it.
    if (m_clickCount == 2)
        SetLeftTwips(kGoneLeftTwips);
}

void SplashWindow::SlideTick()
{
    if (m_slideArmed != 1)
        return;
    if (m_leftTwips < kGoneLeftTwips) {
        // The steps are 1, 1.0618, 1.127 twips and so on: from a left edge of 0 the end is reached
        // at the 119th tick.
        SetLeftTwips(m_leftTwips + m_slideStep);
        m_slideStep *= kStepGrowth;
    }
    if (m_leftTwips > kGoneLeftTwips - 1) {
        emit Gone();
        m_timer1.stop();
        m_timer2.stop();
        hide();
    }
}

void SplashWindow::SetLeftTwips(double twips)
{
    m_leftTwips = twips;
    move(qRound(twips / kTwipsPerDot), y());
}

#include "moc_splashwindow.cpp"
