/*
 * Holds one shared link object. Setting the next-match line stores it and calls the current
 * listener, and swapping listeners returns the old one so the caller can restore it.
 */
#include "mainformlink.h"

TMainFormLink &TMainFormLink::instance()
{
    static TMainFormLink link;
    return link;
}

void TMainFormLink::setNextMatchLine(const QString &line)
{
    m_nextMatchLine = line;
    if (m_listener) {
        // Copy first: the listener may replace itself.
        const Listener listener = m_listener;
        listener();
    }
}

TMainFormLink::Listener TMainFormLink::setNextMatchListener(Listener listener)
{
    Listener previous = std::move(m_listener);
    m_listener = std::move(listener);
    return previous;
}
