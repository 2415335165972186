/*
 * Keeps one process-wide maker function that Provide() installs and Make() calls, returning null
 * without one.
 */
#include "urlport.h"

namespace {
UrlPort::Maker g_maker = nullptr;
}

void UrlPort::Provide(Maker maker)
{
    g_maker = maker;
}

std::unique_ptr<UrlPort> UrlPort::Make(const PortUrl &url, const QString &device)
{
    return g_maker ? g_maker(url, device) : nullptr;
}

#include "moc_urlport.cpp"
