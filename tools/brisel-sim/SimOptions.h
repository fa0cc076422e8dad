#pragma once

#include "FaultPlan.h"
#include "ScannerFiles.h"
#include "ScannerProfile.h"
#include "VehicleProfile.h"

#include <optional>

#include <QString>
#include <QStringList>

// The command line of brisel-sim, checked: the profile is loaded and overridden here, so
// every bad value is reported before anything starts.
class SimOptions
{
public:
    // `arguments` as in main, the program first. Throws ConfigError.
    static SimOptions Parse(const QStringList &arguments);
    static QString Usage();

    bool help = false;
    bool version = false;
    bool trace = false;
    QString ptyPath;
    ScannerProfile profile;
    FaultPlan faults;
    // A vehicle behind the scanner (--vehicle FILE); without one, only identification.
    std::optional<VehicleProfile> vehicle;
    // How long a program load takes before the ready frame (--ready-delay MS).
    std::optional<int> readyDelayMs;
    // Files read from --files DIR; they replace the vehicle's files of the same name.
    ScannerFiles files;
};
