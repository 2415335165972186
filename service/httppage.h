#pragma once
#include <QByteArray>
#include <QString>

// The page the HTTP door serves at /: the display as it is now, its frame picture fetched
// again within a second of a change, and a form to send a text or a picture. One file, no
// script or style from elsewhere; its words in the service's language.
namespace HttpPage {

struct Page
{
    QByteArray html;
    // The Content-Security-Policy that lets only its own script run.
    QByteArray policy;
};

// tokenAsked: the page asks for the token and sends it with every request.
Page Make(const QString &display, bool tokenAsked);

} // namespace HttpPage
