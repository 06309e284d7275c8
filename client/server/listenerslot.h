#pragma once

#include <functional>
#include <utility>

// A single listener slot: setting it replaces the previous listener, clearing it stops the
// notification. A listener's exception never reaches the session module.
template <typename... Args>
class ListenerSlot
{
public:
    using Function = std::function<void(Args...)>;

    void set(Function listener) { m_listener = std::move(listener); }
    void clear() { m_listener = nullptr; }
    bool isSet() const { return bool(m_listener); }

    void notify(Args... args) const
    {
        if (!m_listener)
            return;
        try {
            m_listener(args...);
        } catch (...) {
        }
    }

private:
    Function m_listener;
};
