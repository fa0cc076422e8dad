/*
 * Maps each send-and-wait outcome to a fixed name for log lines and to the dictionary key of the
 * message shown to the technician.
 */
#include "ResultadoEnvio.h"

// Every enumerator has its own case returning a fixed name, so the result never depends on the
// order of the enumeration.
QString ResultadoEnvioNome(TTypeResultadoEnvio _Resultado)
{
    switch (_Resultado) {
    case TTypeResultadoEnvio::reRespondido:
        return QStringLiteral("Respondido");
    case TTypeResultadoEnvio::reTimeout:
        return QStringLiteral("Timeout");
    case TTypeResultadoEnvio::reNaoConectado:
        return QStringLiteral("NaoConectado");
    case TTypeResultadoEnvio::reRepetido:
        return QStringLiteral("Repetido");
    case TTypeResultadoEnvio::reFalhaEnvio:
        return QStringLiteral("FalhaEnvio");
    case TTypeResultadoEnvio::rePerdaConexao:
        return QStringLiteral("PerdaConexao");
    case TTypeResultadoEnvio::reCancelado:
        return QStringLiteral("Cancelado");
    case TTypeResultadoEnvio::reDescartado:
        return QStringLiteral("Descartado");
    }
    // Reached only for a value outside the listed enumerators, such as one made by a cast; the
    // caller then gets an empty name.
    return {};
}

// The key, not the text, is returned, so the message is looked up elsewhere; reRespondido has
// nothing to report and gets no key.
QString ResultadoEnvioChaveMensagem(TTypeResultadoEnvio _Resultado)
{
    switch (_Resultado) {
    case TTypeResultadoEnvio::reRespondido:
        return {};
    case TTypeResultadoEnvio::reTimeout:
        return QStringLiteral("equipamentoNaoRespondeu");
    case TTypeResultadoEnvio::reNaoConectado:
        return QStringLiteral("equipamentoNaoConectado");
    case TTypeResultadoEnvio::reRepetido:
        return QStringLiteral("comandoEmAndamento");
    case TTypeResultadoEnvio::reFalhaEnvio:
        return QStringLiteral("falhaEnvioEquipamento");
    case TTypeResultadoEnvio::rePerdaConexao:
        return QStringLiteral("perdaConexaoEquipamento");
    case TTypeResultadoEnvio::reCancelado:
        return QStringLiteral("operacaoCancelada");
    case TTypeResultadoEnvio::reDescartado:
        return QStringLiteral("operacaoInterrompida");
    }
    return {};
}
