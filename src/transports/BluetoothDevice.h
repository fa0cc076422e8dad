#pragma once

#include <QString>

// A device a Bluetooth search or the paired list found: what people see (the name) and
// what the platform connects to (the address).
struct BluetoothDevice
{
    QString name;
    QString address;
};
