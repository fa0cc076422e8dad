/*
 * Move assignment and Reset of EventToken; both end the token's own subscription before letting go
 * of it.
 */
#include "EventSlot.h"

EventToken &EventToken::operator=(EventToken &&other) noexcept
{
    if (this != &other) {
        Reset();
        m_registry = std::move(other.m_registry);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void EventToken::Reset()
{
    // Zeroed first, so a repeated Reset does nothing.
    const std::uint64_t id = std::exchange(m_id, 0);
    if (id == 0)
        return;
    if (const std::shared_ptr<eventslot_detail::Registry> registry = m_registry.lock())
        registry->Remove(id);
    m_registry.reset();
}
