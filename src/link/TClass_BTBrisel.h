#pragma once

#include <QString>

// A scanner found by a Bluetooth search.
struct TClass_BTBrisel
{
    QString FName;
    bool FPareado = false;
};
