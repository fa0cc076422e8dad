/*
 * Declares the connection kinds and the function naming each as text.
 */
#pragma once

#include <QString>

enum class TTypeConexao { tcUSB, tcBluetooth, tcBluetoothLE, tcNone };

QString TTypeConexaoNome(TTypeConexao t);
