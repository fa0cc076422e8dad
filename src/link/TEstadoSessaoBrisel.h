#pragma once

#include "HexaString.h"

#include <QtGlobal>

enum class TTypeStatusProtocolo { protNone, protAtivo, protInativo };

// What the session knows about the diagnosis in progress: the program's M, continuous
// reading, actuator and adjustment, the scanner's protocol and messages, its
// acknowledgements of 62 and 65. The facade owns one; its parts read and change it, and
// only frames from the scanner and the commands change it.
struct TEstadoSessaoBrisel
{
    HexaString FModeloFLX;
    bool FEmContinuo = false;
    // A start of continuous reading was sent and no stop since: only then do 0x35 frames
    // switch continuous reading on.
    bool FContinuoSolicitado = false;
    bool FRecebeuAckIniciaContinuo = false;
    HexaString FHeader35;
    bool FEmAjuste = false;
    bool FEmAtuador = false;
    TTypeStatusProtocolo FProtocoloAtivo = TTypeStatusProtocolo::protNone;
    bool FFalhaRespondida = false;
    quint8 FQtd5ARecebidos = 0;
    bool FAguardandoRespostaUsuario = false;
    bool FRecebeu0x41 = false;
    bool FReconectando = false;
    HexaString FUltimaMensagem;
    HexaString FDadosUCE;
    bool FAckComandoRecebido = false;
    HexaString FAckComandoRecebidoComandoRespondido;
    quint8 FQtdAck62Recebido = 0;

    void LimpaContinuo()
    {
        FEmContinuo = false;
        FContinuoSolicitado = false;
        FRecebeuAckIniciaContinuo = false;
        FEmAtuador = false;
        FEmAjuste = false;
        FHeader35.clear();
    }
};
