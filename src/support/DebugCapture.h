#pragma once

#include <QStringList>

// Records every text given to AddDebug while it lives, whatever the debug switch says.
// Tests compare log lines with it; at most one capture is active at a time.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture &) = delete;
    DebugCapture &operator=(const DebugCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &line) const { return m_lines.contains(line); }
    int count(const QString &line) const { return m_lines.count(line); }
    bool anyStartsWith(const QString &prefix) const;
    void clear() { m_lines.clear(); }

    // Called by AddDebug.
    static void record(const QString &text);
    static bool active();

private:
    QStringList m_lines;
};
