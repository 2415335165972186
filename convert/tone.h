#pragma once
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Brightness, contrast, gamma and levels for the converted modes. They act on each dot's light
// (linear light, 0 black to 1 white) before it is made black and white, so that the dots the
// display shows give the light the tone asks for. In this order:
//   auto-levels  L = clamp((L - lo) / (hi - lo)): lo and hi cut off the darkest and the
//                brightest 0.5 % of the picture's dots
//   gamma        L = L^(1/G)
//   brightness   L = min(1, L * 2^(B/25)): each 25 doubles or halves the light
//   contrast     k = 2^(C/50), steeper by k through middle grey m (0.184, CIE L* 50) and
//                flatter towards black and white: m * (L/m)^k below m,
//                1 - (1-m) * ((1-L)/(1-m))^k above; black stays black, white white
namespace Convert {

struct Tone
{
    int brightness = 0; // -100..100
    int contrast = 0; // -100..100
    double gamma = 1.0; // 0.2..5; above 1 lifts the mid-tones
    bool autoLevels = false;

    bool IsNeutral() const
    {
        return brightness == 0 && contrast == 0 && gamma == 1.0 && !autoLevels;
    }
    bool operator==(const Tone &) const = default;
};

inline constexpr int kToneLevelMin = -100;
inline constexpr int kToneLevelMax = 100;
inline constexpr double kGammaMin = 0.2;
inline constexpr double kGammaMax = 5.0;

// The tone applied to light values, in place.
void ApplyTone(std::vector<float> &light, const Tone &tone);

// The same for sRGB-encoded values 0..1 (the grey value a threshold cuts): decoded to linear
// light, toned, encoded again.
void ApplyToneEncoded(std::vector<float> &encoded, const Tone &tone);

// The words of the command line and the settings. A level is a whole number from -100 to 100;
// a gamma a decimal number from 0.2 to 5 ("1.8", "0.5", "2"). nullopt on anything else.
std::optional<int> ParseToneLevel(QStringView text);
std::optional<double> ParseGamma(QStringView text);

// "brightness=10 contrast=-20 gamma=1.8 auto-levels", leaving out what is at its default
// (empty for no change at all); ParseTone() reads it back, each word at most once.
QString ToText(const Tone &tone);
std::optional<Tone> ParseTone(QStringView text);

} // namespace Convert
