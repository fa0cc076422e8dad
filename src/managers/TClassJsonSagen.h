#pragma once

#include "TClassJsonPid.h"

#include <vector>

// The AI-diagnosis data the scanner noted at a recent access.
struct TClassJsonSagen
{
    std::vector<TClassJsonPid> FListaPids;
};
