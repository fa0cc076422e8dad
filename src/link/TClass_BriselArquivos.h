#pragma once

#include "HexaString.h"
#include "TEstadoSessaoBrisel.h"
#include "TType_Equipamento.h"

class TClass_BriselNucleo;

// Loading a system program (B3) and reading the files stored on the scanner: size (C0), a
// whole file in unsolicited pieces (C4) and one part checked by its CRC (BF), whose bytes
// come raw, not as frames.
class TClass_BriselArquivos
{
public:
    TClass_BriselArquivos(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado);

    static constexpr quint32 kSistemaGenerico = 700;
    static constexpr qint64 kTimeoutFileBFMs = 5000;
    static constexpr qsizetype kTamanhoTrailerBF = 20;

    static QString NomeArquivoFLX(quint32 _SistemaID, TType_Equipamento _tipo);
    // _tipo names system 700's program; logs the wait's error text under "CarregarFLX: ".
    bool CarregarFLX(quint32 _SistemaID, TType_Equipamento _tipo);
    qint64 RequestFileSize(const QString &_FileName);
    bool RequestFileBytesC4(const QString &_FileName);
    bool RequestFileBytesBF(const QString &_FileName, quint32 _PosInicial, quint32 _QtdBytes);
    // The splitter threw away bytes: while a C4 file comes, the file is broken.
    void FrameInvalido();

    HexaString PartialFileBytesReceived() const { return FPartialFileBytesReceived; }
    quint32 SistemaID() const { return FSistemaID; }
    bool WaitingFileC4() const { return FWaitingFileC4; }
    bool ErrorFileC4() const { return FErrorFileC4; }
    bool ErrorFileBF() const { return FErrorFileBF; }

private:
    TClass_BriselNucleo &FNucleo;
    TEstadoSessaoBrisel &FEstado;
    bool FWaitingFileC4 = false;
    bool FErrorFileC4 = false;
    bool FErrorFileBF = false;
    quint32 FSistemaID = 0;
    HexaString FPartialFileBytesReceived;
};
