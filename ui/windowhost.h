#pragma once
#include "send/sendhost.h"

#include <functional>

class PicturePanel;
class QLineEdit;
class ShapeWidget;

// The send as the main window shows it: the preview panel, the frame-size boxes, the progress
// bar within its frame, the activity light, and problems put into words for a message box.
class WindowHost : public SendHost
{
    Q_OBJECT
public:
    struct Controls
    {
        PicturePanel *preview = nullptr; // Picture2
        QLineEdit *width = nullptr; // Text2
        QLineEdit *height = nullptr; // Text3
        ShapeWidget *barFrame = nullptr; // Shape4
        ShapeWidget *bar = nullptr; // Shape5
        ShapeWidget *light = nullptr; // Shape10
    };
    using Report = std::function<void(const QString &message)>;

    WindowHost(SerialLink *link, const Controls &controls, Report report,
               QObject *parent = nullptr);

    void PlotPreviewDot(int x, int y, Colour colour) override;
    std::string WidthText() override;
    std::string HeightText() override;
    void SetProgressWidth(int points) override;
    void SetLight(Colour colour) override;
    void ShowProblem(const SendProblem &problem) override;

    // The rows the progress bar shows as sent: the frame being sent, else the last one.
    int RowsShown() const { return m_rowsShown; }

private:
    Controls m_controls;
    Report m_report;
    int m_rowsShown = 0;
};
