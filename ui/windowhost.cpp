/*
 * Turns the events of a send into changes of the main window's widgets, and passes problems on as
 * text through a callback.
 */
#include "windowhost.h"

#include "messages/messages.h"
#include "picturepanel.h"
#include "shapewidget.h"
#include "twips.h"

#include "serial/seriallink.h"

#include <algorithm>

// The link and the widgets are borrowed, so they must outlive this object.
WindowHost::WindowHost(const SerialLink &link, const Controls &controls, Report report)
    : m_link(link)
    , m_controls(controls)
    , m_report(std::move(report))
{ }

void WindowHost::PreviewDot(int x, int y, Colour colour)
{
    m_controls.preview->PlotDot(x, y, colour);
}

void WindowHost::PreviewRow(int x, int y, int count, const Colour *colours)
{
    for (int i = 0; i < count; ++i)
        m_controls.preview->PlotDot(x + i, y, colours[i]);
}

// `rows` is only kept for RowsShown(); `points` sets the width: 96 points are 1920 twips, and
// (1920 + 7) / 15 gives 128 dots.
void WindowHost::Progress(int rows, int points)
{
    m_rowsShown = rows;
    // The bar stays within its frame: frames taller than 128 rows would otherwise draw it
    // past the window's edge.
    const int dots = std::clamp(Dots(points * kTwipsPerPoint), 0, m_controls.barFrame->width());
    m_controls.bar->resize(dots, m_controls.bar->height());
}

void WindowHost::Light(Colour colour)
{
    m_controls.light->SetFillColour(ToQColor(colour));
}

void WindowHost::Problem(const SendProblem &problem)
{
    m_report(Messages::Send(problem, m_link.LastProblem()));
}
