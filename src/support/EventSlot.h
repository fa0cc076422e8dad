#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eventslot_detail {
// What a token needs of its slot, whatever the slot's arguments.
class Registry
{
public:
    virtual ~Registry() = default;
    virtual void Remove(std::uint64_t _id) = 0;
};
} // namespace eventslot_detail

// Keeps one listener subscribed; destroying or resetting it unsubscribes. Outliving the
// slot is fine: it then does nothing. Move-only.
class EventToken
{
public:
    EventToken() = default;
    EventToken(std::weak_ptr<eventslot_detail::Registry> _registry, std::uint64_t _id)
        : m_registry(std::move(_registry)), m_id(_id)
    {
    }
    EventToken(EventToken &&other) noexcept
        : m_registry(std::move(other.m_registry)), m_id(std::exchange(other.m_id, 0))
    {
    }
    EventToken &operator=(EventToken &&other) noexcept;
    EventToken(const EventToken &) = delete;
    EventToken &operator=(const EventToken &) = delete;
    ~EventToken() { Reset(); }

    void Reset();
    // Still subscribed to a living slot.
    bool Ativo() const { return m_id != 0 && !m_registry.expired(); }

private:
    std::weak_ptr<eventslot_detail::Registry> m_registry;
    std::uint64_t m_id = 0;
};

// A notification with any number of listeners. The raising side reads as with a single
// handler: `if (Event_X) Event_X(args...)`; listeners are called in subscription order.
// No event returns a value, so every listener simply sees the same arguments.
//
// Raising is re-entrant: a listener may unsubscribe itself or another (no longer called
// from then on), subscribe a new one (called from the raises that start after the current
// one ends), raise the same event again, or destroy the slot's owner. UI thread only;
// nothing here takes a lock.
template <typename... Args>
class EventSlot
{
public:
    using Handler = std::function<void(Args...)>;

    EventSlot() = default;
    EventSlot(const EventSlot &) = delete;
    EventSlot &operator=(const EventSlot &) = delete;

    [[nodiscard]] EventToken Subscribe(Handler _fn)
    {
        if (!_fn)
            return {};
        if (!m_state)
            m_state = std::make_shared<State>();
        const std::uint64_t id = ++m_state->lastId;
        if (m_state->raising > 0)
            m_state->added.push_back({id, std::move(_fn)});
        else
            m_state->entries.push_back({id, std::move(_fn)});
        ++m_state->live;
        return EventToken(m_state, id);
    }

    // A listener that raises _target with the same arguments.
    [[nodiscard]] EventToken Forward(EventSlot &_target)
    {
        return Subscribe([&_target](Args... args) {
            if (_target)
                _target(args...);
        });
    }

    explicit operator bool() const { return m_state && m_state->live > 0; }
    int Listeners() const { return m_state ? m_state->live : 0; }

    void operator()(Args... args) const
    {
        if (!m_state)
            return;
        // Held for the whole raise: a listener may destroy the slot's owner.
        const std::shared_ptr<State> state = m_state;
        ++state->raising;
        struct Leave
        {
            State &s;
            ~Leave()
            {
                if (--s.raising == 0)
                    s.Settle();
            }
        } leave{*state};
        // Listeners added during this raise wait in `added`: the vector does not move.
        const std::size_t n = state->entries.size();
        for (std::size_t i = 0; i < n; ++i) {
            Entry &e = state->entries[i];
            if (e.id != 0)
                e.fn(args...);
        }
    }

private:
    struct Entry
    {
        std::uint64_t id; // 0: unsubscribed while a raise was running
        Handler fn;
    };
    struct State final : eventslot_detail::Registry
    {
        std::vector<Entry> entries;
        std::vector<Entry> added;
        std::uint64_t lastId = 0;
        int live = 0;
        int raising = 0;
        bool removed = false;

        void Remove(std::uint64_t _id) override
        {
            for (auto *list : {&entries, &added}) {
                for (auto it = list->begin(); it != list->end(); ++it) {
                    if (it->id != _id)
                        continue;
                    --live;
                    if (raising > 0 && list == &entries) {
                        // The handler may be the one running: it goes when the raise ends.
                        it->id = 0;
                        removed = true;
                    } else {
                        list->erase(it);
                    }
                    return;
                }
            }
        }
        void Settle()
        {
            if (removed) {
                std::erase_if(entries, [](const Entry &e) { return e.id == 0; });
                removed = false;
            }
            for (Entry &e : added)
                entries.push_back(std::move(e));
            added.clear();
        }
    };

    std::shared_ptr<State> m_state;
};
