#pragma once
#include "convert/tone.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSlider;

// "Tone…": brightness, contrast and gamma sliders and the auto-levels box. Every move is
// reported at once, so the source panel follows the slider; Cancel (or Escape) reports the
// tone it opened with again.
class ToneDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ToneDialog(QWidget *parent = nullptr);

    // Opens with this tone; convertedMode false adds that the tone waits for a converted mode.
    void Prepare(const Convert::Tone &tone, bool convertedMode);
    Convert::Tone Tone() const;

    // The gamma slider's scale: 0..200, 1 in the middle, the same factor each way.
    static double GammaAt(int position);
    static int PositionOf(double gamma);

signals:
    void ToneChanged(const Convert::Tone &tone);

public slots:
    void reject() override;

private:
    void Changed();

    Convert::Tone m_opened;
    QSlider *m_brightness = nullptr;
    QSlider *m_contrast = nullptr;
    QSlider *m_gamma = nullptr;
    QCheckBox *m_levels = nullptr;
    QLabel *m_brightnessValue = nullptr;
    QLabel *m_contrastValue = nullptr;
    QLabel *m_gammaValue = nullptr;
    QLabel *m_note = nullptr;
    bool m_preparing = false;
};
