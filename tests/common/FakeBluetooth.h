/*
 * A BluetoothTransport whose overridden calls record their arguments in public lists and counters.
 * Its queries answer from the constructor's lists and from the public fields a test sets. Conectar
 * marks it connected under the given name, and Desconectar clears only the connected flag.
 */
#pragma once

#include "BluetoothTransport.h"

#include <QList>
#include <QStringList>

// A Bluetooth transport that records what the connection asks of it; the test raises
// its notifications by hand.
class FakeBluetooth : public BluetoothTransport
{
public:
    FakeBluetooth(QStringList paired, QStringList discovered)
        : m_paired(std::move(paired)), m_discovered(std::move(discovered))
    {
    }

    void Conectar(const QString &_Value) override
    {
        conectarCom << _Value;
        m_conectado = true;
        m_name = _Value;
    }
    // DeviceName keeps the last name after a disconnect.
    void Desconectar() override { m_conectado = false; }
    void EnviaFrame(const HexaString &_Frame) override { enviados << _Frame; }
    // Every read fails: it counts the attempt and hands back erroLeitura, which is empty unless
    // the test sets it.
    bool LerFrame(QString &_Erro) override
    {
        ++leituras;
        _Erro = erroLeitura;
        return false;
    }
    bool Conectado() const override { return m_conectado; }
    QString DeviceName() const override { return m_name; }
    bool BTEnabled() const override { return ligado; }
    void ForcarLeitura() override { ++leiturasForcadas; }

    void Localizar(int _TimeoutMs) override { buscas << _TimeoutMs; }
    QStringList PairedNames() const override { return m_paired; }
    QStringList DiscoveredNames() const override { return m_discovered; }
    // Checks only the list given at construction; Parear does not add to it.
    bool IsPaired(const QString &_Name) const override { return m_paired.contains(_Name); }
    void Parear(const QString &_Name) override
    {
        parearCom << _Name;
        // Only StoredDeviceName sees the paired name; PairedNames and IsPaired stay unchanged.
        m_stored = _Name;
    }
    QString StoredDeviceName() const override { return m_stored; }

    QStringList conectarCom;
    QStringList parearCom;
    QStringList enviados;
    QList<int> buscas;
    // Counts LerFrame calls, whether or not erroLeitura is set.
    int leituras = 0;
    int leiturasForcadas = 0;
    QString erroLeitura;
    // Read by BTEnabled; a test sets it false to present an adapter that is off.
    bool ligado = true; // the adapter is on

private:
    QStringList m_paired;
    QStringList m_discovered;
    bool m_conectado = false;
    QString m_name;
    QString m_stored;
};
