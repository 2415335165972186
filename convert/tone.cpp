#include "tone.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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

// The values below which and above which 0.5 % of the dots lie: everything at or past them goes
// to black or white, so a few stray dots do not hold the range open. Any order-keeping change
// of the values (such as decoding) keeps them where they are.
std::pair<float, float> Levels(const std::vector<float> &values)
{
    // Exact, in two passes rather than a sort: the dots counted by coarse bins (by square
    // root, finer near black), then only the bin that holds each rank sorted.
    constexpr int kBins = 1024;
    const auto bin = [](float v) {
        return std::min(kBins - 1, int(std::sqrt(std::clamp(v, 0.f, 1.f)) * kBins));
    };
    std::array<std::size_t, kBins> counts {};
    for (float v : values)
        ++counts[std::size_t(bin(v))];
    const std::size_t low = std::size_t(double(values.size() - 1) * kLevelsShare);
    const std::size_t ranks[] = { low, values.size() - 1 - low };
    float found[2] = {};
    for (int k = 0; k < 2; ++k) {
        std::size_t before = 0;
        int b = 0;
        while (before + counts[std::size_t(b)] <= ranks[k])
            before += counts[std::size_t(b++)];
        std::vector<float> inBin;
        inBin.reserve(counts[std::size_t(b)]);
        for (float v : values)
            if (bin(v) == b)
                inBin.push_back(v);
        const auto nth = inBin.begin() + std::ptrdiff_t(ranks[k] - before);
        std::nth_element(inBin.begin(), nth, inBin.end());
        found[k] = *nth;
    }
    return { found[0], found[1] };
}

// The curve for one picture (auto-levels needs the picture's own darkest and brightest light).
class Curve
{
public:
    Curve(const Tone &tone, std::optional<std::pair<float, float>> levels)
        : m_gamma(float(1 / std::clamp(tone.gamma, kGammaMin, kGammaMax)))
        , m_exposure(std::exp2(std::clamp(tone.brightness, kToneLevelMin, kToneLevelMax) / 25.f))
        , m_steepness(std::exp2(std::clamp(tone.contrast, kToneLevelMin, kToneLevelMax) / 50.f))
    {
        if (levels && levels->second - levels->first > kFlat) {
            m_levels = true;
            m_low = levels->first;
            m_scale = 1 / (levels->second - levels->first);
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

// A curve looked up rather than worked out for each of a frame's 30,720 dots: its values at
// 4,096 steps of `index`, in between a straight line. Light is looked up by its square root,
// whose steps are finest near black, where gamma and contrast bend the most; a grey value by
// itself, its steps already even to the eye.
class Table
{
public:
    template<typename Index, typename Value> Table(Index index, Value value)
    {
        for (int i = 0; i <= kSteps; ++i)
            m_values[std::size_t(i)] = value(index(float(i) / kSteps));
    }

    float operator()(float position) const
    {
        const float at = std::clamp(position, 0.f, 1.f) * kSteps;
        const int i = std::min(int(at), kSteps - 1);
        const float a = m_values[std::size_t(i)];
        return a + (m_values[std::size_t(i) + 1] - a) * (at - float(i));
    }

private:
    static constexpr int kSteps = 4096;
    std::array<float, kSteps + 1> m_values {};
};

} // namespace

void ApplyTone(std::vector<float> &light, const Tone &tone)
{
    if (tone.IsNeutral() || light.empty())
        return;
    const Curve curve(tone, tone.autoLevels ? std::optional(Levels(light)) : std::nullopt);
    const Table table([](float root) { return root * root; }, curve);
    for (float &value : light)
        value = table(std::sqrt(std::max(value, 0.f)));
}

void ApplyToneEncoded(std::vector<float> &encoded, const Tone &tone)
{
    if (tone.IsNeutral() || encoded.empty())
        return;
    std::optional<std::pair<float, float>> levels;
    if (tone.autoLevels) {
        const auto [lo, hi] = Levels(encoded);
        levels = std::pair(Decode(lo), Decode(hi));
    }
    const Curve curve(tone, levels);
    const Table table([](float grey) { return grey; },
                      [&](float grey) { return Encode(curve(Decode(grey))); });
    for (float &value : encoded)
        value = table(value);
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
