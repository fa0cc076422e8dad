#pragma once

#include <QString>

// A file name that arrives from outside (control lists) and will be joined to a local folder.
// Only a plain name inside the folder passes: nothing absolute, no separator, no "..", no
// drive letter or stream (":"), no control character, nothing Windows would read as a device
// or silently change (trailing dot or blank).
class SafeFileName
{
public:
    static constexpr int kMaxLength = 255;

    // Empty when _Name is safe, else the reason in a few Portuguese words for the log.
    static QString RejectReason(const QString &_Name);
    static bool IsSafe(const QString &_Name) { return RejectReason(_Name).isEmpty(); }
};
