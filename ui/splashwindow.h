#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;

// The start-up splash: a large picture that waits two seconds (or a click on its rim), then
// slides off to the right with growing speed and hands over to the main window.
class SplashWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kGoneLeftTwips = 20000; // the left edge where the slide ends
    static constexpr double kStepGrowth = 1.0618;

    explicit SplashWindow(QWidget *parent = nullptr);

    // Arms the timers and resets the step; the picture folder has been seen to by then.
    void Initialise();

    int SlideArmed() const { return m_slideArmed; }
    double SlideStep() const { return m_slideStep; }
    int ClickCount() const { return m_clickCount; }
    double LeftTwips() const { return m_leftTwips; }

signals:
    // The splash has left: the main window is to be shown. The splash is hidden right after.
    void Gone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void PictureClicked();
    void SlideTick();
    void SetLeftTwips(double twips);

    QLabel *m_picture = nullptr; // Image1
    QWidget *m_inert = nullptr; // Image2: takes the clicks that would land inside the rim
    QTimer m_timer1; // arms the slide
    QTimer m_timer2; // moves it
    int m_slideArmed = 0;
    double m_slideStep = 1;
    int m_clickCount = 0;
    // Held in twips as a floating-point number: steps smaller than a dot still add up.
    double m_leftTwips = 0;
    bool m_placed = false;
};
