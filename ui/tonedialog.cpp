/*
 * Lets the user set brightness, contrast, gamma and auto levels, and reports changes as they
 * happen through ToneChanged. Prepare() loads the controls and remembers the tone it was given;
 * Cancel sends that tone again, so a listener ends where it began. While several controls are set
 * together, m_preparing holds the reports back, and one call of Changed() then sends the result.
 * Gamma sits on a logarithmic slider, with GammaAt() and PositionOf() converting each way.
 */
#include "tonedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Positions run from 0 to 200 with gamma 1 at 100; an even number keeps that middle a whole
// position.
constexpr int kGammaSteps = 200;

// Builds one row of caption, slider and number; the number's label comes back through value so
// that Changed() can fill it.
QSlider *AddSlider(QGridLayout *grid, int row, const QString &caption, int low, int high,
                   QLabel **value)
{
    auto *label = new QLabel(caption);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(low, high);
    slider->setMinimumWidth(220);
    // "&Brightness:" becomes "Brightness" for screen readers. The copy is needed because remove()
    // alters the string it is called on.
    slider->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    // Makes the caption's & shortcut move the focus to the slider.
    label->setBuddy(slider);
    *value = new QLabel;
    (*value)->setMinimumWidth(40);
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(*value, row, 2);
    return slider;
}

} // namespace

ToneDialog::ToneDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ToneDialog"));
    setWindowTitle(tr("Tone"));
    auto *grid = new QGridLayout;
    m_brightness = AddSlider(grid, 0, tr("&Brightness:"), Convert::kToneLevelMin,
                             Convert::kToneLevelMax, &m_brightnessValue);
    m_contrast = AddSlider(grid, 1, tr("&Contrast:"), Convert::kToneLevelMin,
                           Convert::kToneLevelMax, &m_contrastValue);
    m_gamma = AddSlider(grid, 2, tr("&Gamma:"), 0, kGammaSteps, &m_gammaValue);
    m_brightness->setObjectName(QStringLiteral("Brightness"));
    m_contrast->setObjectName(QStringLiteral("Contrast"));
    m_gamma->setObjectName(QStringLiteral("Gamma"));
    m_brightness->setToolTip(tr("Each 25 doubles or halves the light"));
    m_contrast->setToolTip(tr("Steeper or flatter through middle grey; black and white stay"));
    m_gamma->setToolTip(tr("Above 1 lifts the mid-tones, below 1 sinks them"));
    m_levels = new QCheckBox(tr("&Auto levels: the darkest 0.5 % of the dots black, the "
                                "brightest 0.5 % white"));
    m_levels->setObjectName(QStringLiteral("AutoLevels"));
    m_note = new QLabel(tr("The tone changes the converted modes only (threshold and "
                           "dithering); as drawn, the picture is sent as it is."));
    m_note->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ToneDialog::reject);
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] {
                // A default Tone is the neutral one. m_opened is left alone, so Cancel still goes
                // back to the tone the dialog opened with.
                const Convert::Tone neutral;
                m_preparing = true;
                m_brightness->setValue(neutral.brightness);
                m_contrast->setValue(neutral.contrast);
                m_gamma->setValue(PositionOf(neutral.gamma));
                m_levels->setChecked(neutral.autoLevels);
                m_preparing = false;
                Changed();
            });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_levels);
    layout->addWidget(m_note);
    layout->addWidget(buttons);

    // Connected last, so that giving the sliders their ranges reports nothing.
    for (QSlider *slider : { m_brightness, m_contrast, m_gamma })
        connect(slider, &QSlider::valueChanged, this, &ToneDialog::Changed);
    connect(m_levels, &QCheckBox::toggled, this, &ToneDialog::Changed);
}

// Raises kGammaMax to a power from -1 to 1: position 0 gives 1 / kGammaMax, 100 gives 1, 150 the
// square root of kGammaMax and 200 kGammaMax itself, rounded to three decimals.
double ToneDialog::GammaAt(int position)
{
    const double gamma
        = std::pow(Convert::kGammaMax, (position - kGammaSteps / 2) * 2.0 / kGammaSteps);
    return std::round(gamma * 1000) / 1000;
}

// The inverse of GammaAt(), to the nearest position: the logarithm of 1 is 0, which gives 100. The
// gamma must be above 0 to have a logarithm; one beyond the slider's range stops at its end.
int ToneDialog::PositionOf(double gamma)
{
    const double exponent = std::log(gamma) / std::log(Convert::kGammaMax);
    return std::clamp(int(std::lround(kGammaSteps / 2 + exponent * kGammaSteps / 2)), 0,
                      kGammaSteps);
}

void ToneDialog::Prepare(const Convert::Tone &tone, bool convertedMode)
{
    // Has to be set before Changed() runs, since Tone() compares the gamma slider with it.
    m_opened = tone;
    m_preparing = true;
    m_brightness->setValue(tone.brightness);
    m_contrast->setValue(tone.contrast);
    m_gamma->setValue(PositionOf(tone.gamma));
    m_levels->setChecked(tone.autoLevels);
    m_preparing = false;
    m_note->setVisible(!convertedMode);
    // Called even if no control moved: setValue() with the same value sends no signal, and the
    // numbers beside the sliders would not be filled in.
    Changed();
}

Convert::Tone ToneDialog::Tone() const
{
    Convert::Tone tone;
    tone.brightness = m_brightness->value();
    tone.contrast = m_contrast->value();
    // A remembered gamma between two slider steps stays as it was until the slider moves.
    const double shown = GammaAt(m_gamma->value());
    // Positions are compared, not gammas, so a slider moved away and back gives the remembered
    // value again.
    tone.gamma = PositionOf(m_opened.gamma) == m_gamma->value() ? m_opened.gamma : shown;
    tone.autoLevels = m_levels->isChecked();
    return tone;
}

void ToneDialog::reject()
{
    // Escape ends here too, not just the Cancel button.
    emit ToneChanged(m_opened);
    QDialog::reject();
}

void ToneDialog::Changed()
{
    if (m_preparing)
        return;
    const Convert::Tone tone = Tone();
    m_brightnessValue->setText(QString::number(tone.brightness));
    m_contrastValue->setText(QString::number(tone.contrast));
    // The label rounds to two decimals while the tone sent keeps its value: 1.014 reads 1.01.
    m_gammaValue->setText(QString::number(tone.gamma, 'f', 2));
    emit ToneChanged(tone);
}

#include "moc_tonedialog.cpp"
