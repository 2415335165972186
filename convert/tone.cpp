#include "tone.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace Convert {

namespace {

// CIE L* 50: the grey that looks halfway between black and white.
constexpr float kMiddleGrey = 0.184f;
// A picture whose light spans less than this has no range to stretch.
constexpr float kFlat = 1e-4f;
constexpr double kLevelsShare = 0.005;

float Decode(float v)
{
    v = std::clamp(v, 0.f, 1.f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float Encode(float light)
{
    light = std::clamp(light, 0.f, 1.f);
    return light <= 0.0031308f ? light * 12.92f : 1.055f * std::pow(light, 1 / 2.4f) - 0.055f;
}

// The curve for one picture: auto-levels needs the picture's own darkest and brightest light.
class Curve
{
public:
    Curve(const Tone &tone, const std::vector<float> &light)
        : m_gamma(float(1 / std::clamp(tone.gamma, kGammaMin, kGammaMax)))
        , m_exposure(std::exp2(std::clamp(tone.brightness, kToneLevelMin, kToneLevelMax) / 25.f))
        , m_steepness(std::exp2(std::clamp(tone.contrast, kToneLevelMin, kToneLevelMax) / 50.f))
    {
        if (!tone.autoLevels || light.size() < 2)
            return;
        // The ranks of the darkest and brightest 0.5 %: everything at or past them goes to
        // black or white, so a few stray dots do not hold the range open.
        std::vector<float> sorted(light);
        const std::size_t low = std::size_t(double(sorted.size() - 1) * kLevelsShare);
        const std::size_t high = sorted.size() - 1 - low;
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(low), sorted.end());
        const float lo = sorted[low];
        std::nth_element(sorted.begin() + std::ptrdiff_t(low),
                         sorted.begin() + std::ptrdiff_t(high), sorted.end());
        const float hi = sorted[high];
        if (hi - lo > kFlat) {
            m_levels = true;
            m_low = lo;
            m_scale = 1 / (hi - lo);
        }
    }

    float operator()(float light) const
    {
        if (m_levels)
            light = std::clamp((light - m_low) * m_scale, 0.f, 1.f);
        if (m_gamma != 1.f)
            light = std::pow(std::max(light, 0.f), m_gamma);
        if (m_exposure != 1.f)
            light = std::min(1.f, light * m_exposure);
        if (m_steepness != 1.f) {
            light = std::clamp(light, 0.f, 1.f);
            light = light < kMiddleGrey
                ? kMiddleGrey * std::pow(light / kMiddleGrey, m_steepness)
                : 1 - (1 - kMiddleGrey) * std::pow((1 - light) / (1 - kMiddleGrey), m_steepness);
        }
        return light;
    }

private:
    bool m_levels = false;
    float m_low = 0;
    float m_scale = 1;
    float m_gamma;
    float m_exposure;
    float m_steepness;
};

} // namespace

void ApplyTone(std::vector<float> &light, const Tone &tone)
{
    if (tone.IsNeutral())
        return;
    const Curve curve(tone, light);
    for (float &value : light)
        value = curve(value);
}

void ApplyToneEncoded(std::vector<float> &encoded, const Tone &tone)
{
    if (tone.IsNeutral())
        return;
    for (float &value : encoded)
        value = Decode(value);
    ApplyTone(encoded, tone);
    for (float &value : encoded)
        value = Encode(value);
}

std::optional<int> ParseToneLevel(QStringView text)
{
    static const QRegularExpression kLevel(QStringLiteral("^[-+]?[0-9]{1,3}$"));
    if (!kLevel.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < kToneLevelMin || value > kToneLevelMax)
        return std::nullopt;
    return value;
}

std::optional<double> ParseGamma(QStringView text)
{
    static const QRegularExpression kGamma(QStringLiteral("^[0-9]{1,2}(\\.[0-9]{1,4})?$"));
    if (!kGamma.match(text).hasMatch())
        return std::nullopt;
    const double value = text.toDouble();
    if (value < kGammaMin || value > kGammaMax)
        return std::nullopt;
    return value;
}

QString ToText(const Tone &tone)
{
    QStringList words;
    if (tone.brightness != 0)
        words << QStringLiteral("brightness=%1").arg(tone.brightness);
    if (tone.contrast != 0)
        words << QStringLiteral("contrast=%1").arg(tone.contrast);
    if (tone.gamma != 1.0)
        words << QStringLiteral("gamma=%1").arg(QString::number(tone.gamma, 'g', 6));
    if (tone.autoLevels)
        words << QStringLiteral("auto-levels");
    return words.join(QLatin1Char(' '));
}

std::optional<Tone> ParseTone(QStringView text)
{
    Tone tone;
    bool brightness = false;
    bool contrast = false;
    bool gamma = false;
    bool levels = false;
    const auto valueOf = [](QStringView word, QStringView key) -> std::optional<QStringView> {
        if (word.size() > key.size() && word.startsWith(key) && word[key.size()] == u'=')
            return word.mid(key.size() + 1);
        return std::nullopt;
    };
    for (QStringView word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (const auto value = valueOf(word, u"brightness"); value && !brightness) {
            const auto level = ParseToneLevel(*value);
            if (!level)
                return std::nullopt;
            tone.brightness = *level;
            brightness = true;
        } else if (const auto v = valueOf(word, u"contrast"); v && !contrast) {
            const auto level = ParseToneLevel(*v);
            if (!level)
                return std::nullopt;
            tone.contrast = *level;
            contrast = true;
        } else if (const auto g = valueOf(word, u"gamma"); g && !gamma) {
            const auto parsed = ParseGamma(*g);
            if (!parsed)
                return std::nullopt;
            tone.gamma = *parsed;
            gamma = true;
        } else if (word == u"auto-levels" && !levels) {
            tone.autoLevels = levels = true;
        } else {
            return std::nullopt;
        }
    }
    return tone;
}

} // namespace Convert
