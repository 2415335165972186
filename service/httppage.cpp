/*
 * Builds the whole page as one HTML text, together with the policy that must be sent with it.
 * Make() translates the words once and hands those the script needs to it as a JSON block; the
 * rest go straight into the markup. In the browser the script joins the frame count and the crc of
 * the state into a key, and fetches the picture only when that key differs from the last one
 * shown. The forms never submit by themselves: the script posts their content and then refreshes
 * the state.
 */
#include "httppage.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The context of these words, named so that lupdate finds them.
struct HttpPageText
{
    // Gives the struct static tr() functions without making it a QObject; Make(), a free function,
    // has no tr() of its own.
    Q_DECLARE_TR_FUNCTIONS(HttpPageText)
};

// Polls the state twice a second and fetches the frame picture again when a frame has been
// sent since; sends a text or a picture as the HTTP door takes them. Every request carries the
// token when the page asks for one.
constexpr char kScript[] = R"js(
"use strict";
const words = JSON.parse(document.getElementById("words").textContent);
const frame = document.getElementById("frame");
const state = document.getElementById("state");
const note = document.getElementById("note");
const token = document.getElementById("token");
if (token) {
  token.value = sessionStorage.getItem("morvane-token") || "";
  token.addEventListener("change", () => sessionStorage.setItem("morvane-token", token.value.trim()));
}
function headers(more) {
  const all = Object.assign({}, more);
  const secret = token ? token.value.trim() : "";
  if (secret) all["Authorization"] = "Bearer " + secret;
  return all;
}
async function errorOf(response) {
  try { return (await response.json()).error || response.statusText; }
  catch (e) { return response.statusText; }
}
let shown = "";
async function refresh() {
  try {
    const response = await fetch("/state", { headers: headers(), cache: "no-store" });
    if (!response.ok) { state.textContent = await errorOf(response); return; }
    const s = await response.json();
    state.textContent = (s.connected ? words.connected : words.waiting) + " " +
      words.frames.replace("%1", s.frames_sent) +
      (s.last_crc32 ? " " + words.crc.replace("%1", s.last_crc32) : "");
    const key = s.frames_sent + ":" + s.last_crc32;
    if (s.frames_sent === 0 || key === shown) return;
    const picture = await fetch("/frame.png", { headers: headers(), cache: "no-store" });
    if (!picture.ok) return;
    const url = URL.createObjectURL(await picture.blob());
    const before = frame.src;
    frame.onload = () => {
      if (before.startsWith("blob:")) URL.revokeObjectURL(before);
      frame.dataset.crc = s.last_crc32;
      frame.dataset.size = frame.naturalWidth + "x" + frame.naturalHeight;
    };
    frame.src = url;
    shown = key;
  } catch (e) {
    state.textContent = words.unreachable;
  }
}
async function send(path, body, type) {
  note.textContent = words.sending;
  try {
    const response = await fetch(path, { method: "POST", body: body, headers: headers({ "Content-Type": type }) });
    note.textContent = response.ok ? words.queued : await errorOf(response);
  } catch (e) {
    note.textContent = words.unreachable;
  }
  refresh();
}
document.getElementById("text-form").addEventListener("submit", (event) => {
  event.preventDefault();
  send("/text", document.getElementById("text").value, "text/plain; charset=utf-8");
});
document.getElementById("picture-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const file = document.getElementById("picture").files[0];
  if (file) send("/picture?convert=floyd&fit=fit", file, file.type || "application/octet-stream");
});
refresh();
setInterval(refresh, 500);
)js";

// Escapes "<", ">", "&" and the double quote, but not the single quote, so an attribute filled
// with the result must stand in double quotes, as alt does. A display named "A & B" gives the
// title "Morvane: A &amp; B".
QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

namespace HttpPage {

// The words are translated during this call, so the page keeps the language, display name and
// token choice of that moment; a change of one of them needs a new page. The script's own text
// holds "%1" as well, which is one more reason for filling the template in a single arg() call.
Page Make(const QString &display, bool tokenAsked)
{
    // The keys are the names the script reads from its words object, so a key renamed here must be
    // renamed there. The "%1" in the frames and crc words stays unfilled on this side: the script
    // replaces it with the values of each state answer.
    const QJsonObject words {
        { QStringLiteral("connected"), HttpPageText::tr("The display is connected.") },
        { QStringLiteral("waiting"),
          HttpPageText::tr("The display is not connected: the service waits for it.") },
        { QStringLiteral("frames"), HttpPageText::tr("Frames sent: %1.") },
        { QStringLiteral("crc"), HttpPageText::tr("Dots crc32 %1.") },
        { QStringLiteral("unreachable"), HttpPageText::tr("The service does not answer.") },
        { QStringLiteral("sending"), HttpPageText::tr("Sending…") },
        { QStringLiteral("queued"),
          HttpPageText::tr("Taken: it goes to the display after the frame in progress.") },
    };
    // Without a token the field is left out altogether; the script then finds no element of that
    // id and sends no Authorization header. This is markup and goes into the template unescaped,
    // so its label is escaped here.
    const QString tokenField = tokenAsked
        ? QStringLiteral("<p><label>%1 <input id=\"token\" type=\"password\" "
                         "autocomplete=\"off\"></label></p>")
              .arg(Escaped(HttpPageText::tr("Token:")))
        : QString();
    // "<" is escaped so that no word can end the data block.
    const QString wordsJson = QString::fromUtf8(QJsonDocument(words).toJson(QJsonDocument::Compact))
                                  .replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    // One arg() call: no word put in is read again for placeholders.
    const QString html
        = QStringLiteral(R"html(<!DOCTYPE html>
<html lang="%1">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%2</title>
<style>
body { font-family: sans-serif; margin: 1.5em; background: #f4f4f0; color: #222; }
#glass { display: inline-block; padding: 12px; background: #c8d0c0; border: 1px solid #888; }
#frame { display: block; width: 720px; max-width: 100%; image-rendering: pixelated; background: #c8d0c0; }
form { margin: 0.8em 0; }
textarea { width: 30em; max-width: 100%; height: 4em; }
</style>
</head>
<body>
<h1>%2</h1>
<div id="glass"><img id="frame" alt="%3"></div>
<p id="state" role="status">%4</p>
%5
<form id="text-form"><label>%6<br><textarea id="text"></textarea></label><br><button type="submit">%7</button></form>
<form id="picture-form"><label>%8 <input id="picture" type="file" accept="image/png,image/jpeg,image/gif,image/bmp"></label> <button type="submit">%9</button></form>
<p id="note" role="status"></p>
<script type="application/json" id="words">%10</script>
<script>%11</script>
</body>
</html>
)html")
              .arg(HttpPageText::tr("en"), Escaped(HttpPageText::tr("Morvane: %1").arg(display)),
                   Escaped(HttpPageText::tr("The frame the display shows")),
                   Escaped(HttpPageText::tr("Reading the display's state…")), tokenField,
                   Escaped(HttpPageText::tr("A text to show:")),
                   Escaped(HttpPageText::tr("Send the text")),
                   Escaped(HttpPageText::tr("A picture to show:")),
                   Escaped(HttpPageText::tr("Send the picture")), wordsJson,
                   QString::fromLatin1(kScript));
    // The browser hashes the exact text between the script tags, so the hash is taken over the
    // same kScript that fills the template, its first line break included. The script must stay
    // plain ASCII: it is read as Latin-1 and written as UTF-8, so another character would change
    // its bytes, the hash would no longer match and the browser would not run it.
    const QByteArray hash
        = QCryptographicHash::hash(QByteArray(kScript), QCryptographicHash::Sha256).toBase64();
    Page page;
    page.html = html.toUtf8();
    // Each source allowed here serves a part of the page: the hash its script, 'unsafe-inline' its
    // style element, blob: the frame picture shown from an object URL, and connect-src the
    // script's fetch calls. The forms work under form-action 'none' because the script cancels
    // their submission and posts by fetch. An inline event handler or a second script added to the
    // page would be blocked.
    page.policy = "default-src 'none'; script-src 'sha256-" + hash
        + "'; style-src 'unsafe-inline'; img-src 'self' blob:; connect-src 'self'; "
          "form-action 'none'; frame-ancestors 'none'; base-uri 'none'";
    return page;
}

} // namespace HttpPage
