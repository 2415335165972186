#pragma once
#include "sendoptions.h"

#include "service/handover.h"

#include <QEventLoop>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// `morvane send` to a device that a `morvane serve` owns: the frames are handed to the service
// instead of failing on a port in use. Drawn for the display as the service has it (its size,
// turned and mirrored as mounted); the send's own display options, when given and other than
// the service's, are refused rather than silently not used.

// The device a send opens: --port as given (a path is opened as it is, without listing the
// serial ports); only when none is named the window's rule, which may list them to find the
// one USB adapter.
QString DeviceToOpen(const SendRequest &request);

// A `morvane serve` that owns the device and takes the send's frames in its place.
class FrameTaker
{
public:
    virtual ~FrameTaker() = default;
    // The device the service owns.
    virtual QString Device() const = 0;
    // Hands the frame over and waits for the service's answer in `loop`, which a signal may
    // quit early; nothing when the service went away first.
    virtual std::optional<HandOver::Reply> Hand(const QImage &placed, QEventLoop &loop) = 0;
};

// The service that owns the device the send would open, the request's display options made
// the service's. No taker when none owns it (or the send writes to a file); a status when the
// send ends here, its problem said. Each program has its own: the whole program talks to the
// service, the quick one for sends hands the command to the whole program when there may be
// one (see wholeprogram.h).
std::variant<std::unique_ptr<FrameTaker>, int> FindService(SendRequest &request, int argc,
                                                           char *argv[]);

// The request's display options made the service's `d`; false when those given on the command
// line ask for others, said.
bool TakeServiceDisplay(SendRequest &request, const QString &device, const DisplayOptions &d,
                        int argc, char *argv[]);

// The exit status the answer gives, said unless quiet (problems are said always).
int HandedOver(const std::optional<HandOver::Reply> &reply, const QString &device, bool quiet);
