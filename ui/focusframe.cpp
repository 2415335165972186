/*
 * Each focus change in the application reaches Follow, which lays the frame over the focused
 * control or hides it; paintEvent draws the edge.
 */
#include "focusframe.h"

#include "uistyle.h"

#include <QApplication>
#include <QPainter>

FocusFrame::FocusFrame(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("FocusFrame"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { Follow(now); });
}

void FocusFrame::Follow(QWidget *focused)
{
    QWidget *window = parentWidget();
    // A dialog opened from this window is a window of its own, so isAncestorOf is false for its
    // controls.
    if (!focused || focused == window || !window->isAncestorOf(focused)) {
        hide();
        return;
    }
    setGeometry(QRect(focused->mapTo(window, QPoint(0, 0)), focused->size()));
    // Only its edge: what the control shows inside is drawn as ever.
    setMask(QRegion(rect()) - QRegion(rect().adjusted(1, 1, -1, -1)));
    raise();
    show();
    update();
}

void FocusFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(kFocusColour);
    // The outline reaches one dot past the size given: for 17 dots across, 16 puts the right edge
    // on column 16, which the mask keeps.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

#include "moc_focusframe.cpp"
