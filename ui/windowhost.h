#pragma once
#include "send/sendsession.h"

#include <functional>

class PicturePanel;
class SerialLink;
class ShapeWidget;

// The send as the main window shows it: the preview panel, the progress bar within its frame,
// the activity light, and problems put into words for a message box.
class WindowHost : public SendSession::Listener
{
public:
    struct Controls
    {
        PicturePanel *preview = nullptr; // Picture2
        ShapeWidget *barFrame = nullptr; // Shape4
        ShapeWidget *bar = nullptr; // Shape5
        ShapeWidget *light = nullptr; // Shape10
    };
    using Report = std::function<void(const QString &message)>;

    WindowHost(const SerialLink &link, const Controls &controls, Report report);

    void PreviewDot(int x, int y, Colour colour) override;
    void PreviewRow(int x, int y, int count, const Colour *colours) override;
    void Progress(int rows, int points) override;
    void Light(Colour colour) override;
    void Problem(const SendProblem &problem) override;

    // The rows the progress bar shows as sent: the frame being sent, else the last one.
    int RowsShown() const { return m_rowsShown; }

private:
    const SerialLink &m_link;
    Controls m_controls;
    Report m_report;
    int m_rowsShown = 0;
};
