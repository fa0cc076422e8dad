#pragma once

#include <QString>

// Why a send-and-wait ended. The session keeps the last one, so managers and screens can
// tell the technician what happened instead of a bare "it failed".
enum class TTypeResultadoEnvio {
    reRespondido, // the reply came
    reTimeout, // no reply in time
    reNaoConectado, // nothing sent: the link is down
    reRepetido, // nothing sent: the same command with the same data is already pending
    reFalhaEnvio, // the frame could not be written
    rePerdaConexao, // the link failed or closed during the wait
    reCancelado, // the person cancelled the operation
    reDescartado, // a reset inside a nested wait dropped the pending entry
};

// The name for log lines ("Timeout", "NaoConectado", ...).
QString ResultadoEnvioNome(TTypeResultadoEnvio _Resultado);
// The dictionary key of the message for the technician; empty for reRespondido.
QString ResultadoEnvioChaveMensagem(TTypeResultadoEnvio _Resultado);
