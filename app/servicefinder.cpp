/*
 * Routes a send through a running service when one answers for the device. FindService gives back
 * a taker that owns the line, an empty pointer when the send must do without a service, or an exit
 * status that ends the command. For each picture, the taker then spins the caller's event loop
 * until the line answers or breaks.
 */
#include "handover.h"

#include "exitstatus.h"

#include "service/serviceline.h"

namespace {

// The service's end of the local socket.
class ServiceTaker : public FrameTaker
{
public:
    explicit ServiceTaker(std::unique_ptr<ServiceLine> line)
        : m_line(std::move(line))
    { }

    QString Device() const override { return m_line->Hello().display.device; }

    // Blocks in the caller's loop; the result stays empty when the line breaks, or when something
    // else quits the loop before a reply.
    std::optional<HandOver::Reply> Hand(const QImage &placed, QEventLoop &loop) override
    {
        std::optional<HandOver::Reply> answer;
        const QMetaObject::Connection answered = QObject::connect(
            m_line.get(), &ServiceLine::Answered, &loop, [&](const HandOver::Reply &reply) {
                answer = reply;
                loop.quit();
            });
        const QMetaObject::Connection broken
            = QObject::connect(m_line.get(), &ServiceLine::Broken, &loop, &QEventLoop::quit);
        m_line->Hand(placed);
        loop.exec();
        // The line outlives this call, and the lambda refers to the local answer: left connected,
        // a late reply would write to a dead variable.
        QObject::disconnect(answered);
        QObject::disconnect(broken);
        return answer;
    }

private:
    std::unique_ptr<ServiceLine> m_line;
};

} // namespace

std::variant<std::unique_ptr<FrameTaker>, int> FindService(SendRequest &request, int argc,
                                                           char *argv[])
{
    if (request.output)
        return std::unique_ptr<FrameTaker>();
    // The device the send would open: the window's rule when none is named.
    const QString device = DeviceToOpen(request);
    std::unique_ptr<ServiceLine> line = ServiceLine::Find(device);
    if (!line)
        return std::unique_ptr<FrameTaker>();
    // On false the line is dropped with this return, and the int alternative tells the caller to
    // stop, unlike the empty pointer above.
    if (!TakeServiceDisplay(request, device, line->Hello().display, argc, argv))
        return ExitStatus::kPort;
    return std::make_unique<ServiceTaker>(std::move(line));
}
