#include "windowhost.h"

#include "messages/messages.h"
#include "picturepanel.h"
#include "shapewidget.h"
#include "twips.h"

#include "serial/seriallink.h"

#include <QLineEdit>

#include <algorithm>

WindowHost::WindowHost(SerialLink *link, const Controls &controls, Report report, QObject *parent)
    : SendHost(link, parent)
    , m_controls(controls)
    , m_report(std::move(report))
{ }

void WindowHost::PlotPreviewDot(int x, int y, Colour colour)
{
    m_controls.preview->PlotDot(x, y, colour);
}

std::string WindowHost::WidthText()
{
    return m_controls.width->text().toStdString();
}

std::string WindowHost::HeightText()
{
    return m_controls.height->text().toStdString();
}

void WindowHost::SetProgressWidth(int points)
{
    m_rowsShown = Engine().State().ScanY;
    // The bar stays within its frame: frames taller than 128 rows would otherwise draw it
    // past the window's edge.
    const int dots = std::clamp(Dots(points * kTwipsPerPoint), 0, m_controls.barFrame->width());
    m_controls.bar->resize(dots, m_controls.bar->height());
}

void WindowHost::SetLight(Colour colour)
{
    m_controls.light->SetFillColour(ToQColor(colour));
}

void WindowHost::ShowProblem(const SendProblem &problem)
{
    m_report(Messages::Send(problem, Link() ? Link()->LastProblem() : LinkProblem {}));
}
