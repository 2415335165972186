// libFuzzer target: what the MQTT door reads from the broker and the command line. The first
// byte picks the topic's ending, the rest is the payload; the same bytes are read as a topic
// and as a name and a prefix. Besides crashes and the sanitizers' findings, it stops when a
// name or a prefix taken could bring a wildcard or a level into a topic, when a topic is taken
// that is none the door subscribes to, or when a payload read gives a source of another kind
// or a text beyond its limit.

#include "service/mqtttopics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

SourceKind KindOf(MqttTopics::Ending ending)
{
    switch (ending) {
    case MqttTopics::Ending::Text:
        return SourceKind::Text;
    case MqttTopics::Ending::Picture:
        return SourceKind::PictureBytes;
    case MqttTopics::Ending::Layout:
        return SourceKind::Layout;
    case MqttTopics::Ending::Values:
        return SourceKind::None;
    case MqttTopics::Ending::Pattern:
        return SourceKind::Pattern;
    case MqttTopics::Ending::Qr:
        return SourceKind::Qr;
    }
    return SourceKind::None;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<MqttTopics::Ending> endings = MqttTopics::Endings();
    const MqttTopics::Ending ending = endings[data[0] % endings.size()];
    const QByteArray payload = bytes.mid(1);

    const MqttTopics::Read read = MqttTopics::ReadPayload(ending, payload);
    if (read.Ok()) {
        if (read.source.kind != KindOf(ending))
            Fail("a payload read as a source of another kind");
        if ((ending == MqttTopics::Ending::Text || ending == MqttTopics::Ending::Qr)
            && (read.source.text.size() > Content::kMaxTextChars
                || read.source.text.trimmed().isEmpty()))
            Fail("a text taken that is empty or beyond its limit");
    }

    const QString text = QString::fromUtf8(payload);
    for (const bool taken : { MqttTopics::ValidName(text), MqttTopics::ValidPrefix(text) }) {
        if (taken
            && (text.contains(u'+') || text.contains(u'#') || text.startsWith(u'$')
                || text.contains(QChar(0))))
            Fail("a name or prefix taken with a wildcard or for the broker's own topics");
    }
    if (MqttTopics::ValidName(text) && (text.contains(u'/') || text == MqttTopics::kAll))
        Fail("a name taken that adds a level or is all");

    const MqttTopics::Names names { QStringLiteral("morvane"), QStringLiteral("hall") };
    if (const std::optional<MqttTopics::Ending> heard = names.EndingOf(payload)) {
        if (!names.Subscriptions().contains(text))
            Fail("a topic taken that the door does not subscribe to");
        if (!text.endsWith(u'/' + MqttTopics::EndingName(*heard)))
            Fail("a topic taken for another ending");
    }
    return 0;
}
