#pragma once

#include <set>
#include <string>
#include <vector>

namespace mnutool {

// Problems found in a source, each reported once in the order found (per-language passes
// repeat the language-independent ones).
class ErrorList
{
public:
    void add(const std::string &message);
    bool empty() const { return m_messages.empty(); }
    const std::vector<std::string> &messages() const { return m_messages; }

private:
    std::vector<std::string> m_messages;
    std::set<std::string> m_seen;
};

} // namespace mnutool
