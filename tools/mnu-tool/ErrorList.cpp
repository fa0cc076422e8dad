/*
 * Keeps each distinct message once, in the order it was first added.
 */
#include "ErrorList.h"

namespace mnutool {

void ErrorList::add(const std::string &message)
{
    // insert reports false for a message already seen, so a repeated message is dropped.
    if (m_seen.insert(message).second)
        m_messages.push_back(message);
}

} // namespace mnutool
