#pragma once

// Hands one fault of the reading to the workshop-assistant service, which explains it in
// plain language on a wait screen and a result screen of its own. This build has no such
// service: the base says the function is not available yet; the service's screens replace it
// by overriding ExplicaFalha.
class WorkshopAssistant
{
public:
    virtual ~WorkshopAssistant() = default;

    // _IndiceFalha: the fault's index in the connection manager's list of the last reading.
    virtual void ExplicaFalha(int _IndiceFalha);
};
