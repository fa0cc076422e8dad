/*
 * Turns the scanner's fault frames into TClassFalha records kept in a list. The constructor
 * subscribes DecodificaFalhas to the session's fault-data event and forwards the session's debug
 * text. SolicitaFalhas and ApagaFalhas empty the list before the command goes out, so the records
 * found afterwards come from frames received after that call. In each frame the command byte
 * selects the layout, and every count and length read from the frame is checked with cabe before
 * the fields it covers are read.
 */
#include "TClassDiagBrisel.h"

#include "TClassSystemDebug.h"

namespace {

// A record needs its last byte at index `ultimo`.
bool cabe(const HexaString &dados, int ultimo)
{
    // HexaCount is the number of bytes, so with 5 bytes the indices 0 to 4 fit and 5 does not.
    return ultimo < HexaCount(dados);
}

void descarta(quint8 comando, const HexaString &dados)
{
    // A frame too short for the record it announces is only logged, in the form "$16: " followed
    // by the data.
    AddDebug(QStringLiteral("Falha descartada, frame curto $") + HexaFromIntBE(comando, 2) + QStringLiteral(": ")
             + dados);
}

} // namespace

TClassDiagBrisel::TClassDiagBrisel(std::unique_ptr<TClass_Brisel> _brisel) : FBrisel(std::move(_brisel))
{
    Init();
}

void TClassDiagBrisel::Init()
{
    // The fault frames reach this object only through this subscription, and the token is kept
    // until the destructor releases it.
    FFalhas = FBrisel->Event_DadosFalhasRecebidos.Subscribe(
        [this](quint8 cmd, const HexaString &data) { DecodificaFalhas(cmd, data); });
    FDebugStatus = FBrisel->Event_DebugStatus.Forward(Event_DebugStatus);
}

TClassDiagBrisel::~TClassDiagBrisel()
{
    AddDebug(QStringLiteral("TClassDiagBrisel.Destroy"));
    FListaFalhas.clear();
    // The tokens are reset while the session they were taken from still exists, and only then is
    // the session freed.
    FFalhas.Reset();
    FDebugStatus.Reset();
    FBrisel.reset();
}

bool TClassDiagBrisel::SolicitaFalhas()
{
    FListaFalhas.clear();
    return FBrisel->SolicitaFalhas();
}

bool TClassDiagBrisel::ApagaFalhas()
{
    FListaFalhas.clear();
    return FBrisel->ApagaFalhas();
}

void TClassDiagBrisel::Adiciona(const TClassFalha &_falha)
{
    FListaFalhas.push_back(_falha);
}

void TClassDiagBrisel::DecodificaFalhas(quint8 _Comando, const HexaString &_Value)
{
    const HexaString &d = _Value;
    const auto byte = [&](int k) { return int(HexaToInt(HexaByte(d, k))); };

    switch (_Comando) {
    case 0x16:
    case 0x17: {
        // A zero first byte means the frame carries no fault, so nothing is added.
        if (byte(0) == 0)
            return;
        const bool ext = _Comando == 0x17;
        if (ext)
            AddDebug(QStringLiteral("falha $17: ") + QString::number(byte(0), 16).toUpper());
        const int l = byte(2);
        // The fault bytes, a status byte and one or two message bytes.
        if (l == 0 || !cabe(d, l + (ext ? 5 : 4))) {
            descarta(_Comando, d);
            return;
        }
        TClassFalha f;
        f.FTipoFalha = ext ? TTipoFalha::tfNewMsgAdicExt : TTipoFalha::tfNew;
        // With l = 2 in the plain form, the fault bytes are 3 and 4, the status is byte 5 and the
        // message is byte 6, which is why the check asks for index l + 4. The extended form's two
        // message bytes, 6 and 7, need index l + 5.
        f.FFalhaHexa = HexaRange(d, 3, l + 2);
        f.FStatusID = HexaByte(d, l + 3);
        f.FMsgAdicionalID = ext ? HexaRange(d, l + 4, l + 5) : HexaByte(d, l + 4);
        Adiciona(f);
        if (ext)
            AddDebug(QStringLiteral("Adicionando na lista de falhas: ") + f.FFalhaHexa + QStringLiteral(" - Count: ")
                     + QString::number(FListaFalhas.size()));
        break;
    }
    case 0x32: {
        // Layout: the page is byte 4 and the count is byte 5, then one triple per record from byte
        // 6 holding fault, status and message. Record 1 uses bytes 9 to 11. Records already added
        // stay when a later one does not fit.
        const int n = byte(5);
        for (int a = 0; a < n; ++a) {
            if (!cabe(d, 8 + 3 * a)) {
                descarta(_Comando, d);
                break;
            }
            TClassFalha f;
            f.FTipoFalha = TTipoFalha::tfGenerico;
            f.FPaginaFalha = quint32(byte(4));
            f.FFalhaHexa = HexaByte(d, 6 + 3 * a);
            f.FStatusID = HexaByte(d, 7 + 3 * a);
            f.FMsgAdicionalID = HexaByte(d, 8 + 3 * a);
            Adiciona(f);
        }
        break;
    }
    case 0x34: {
        // The old reserved form has two fault bytes, at indices 2 and 3.
        if (!cabe(d, 3)) {
            descarta(_Comando, d);
            return;
        }
        TClassFalha f;
        f.FTipoFalha = TTipoFalha::tfOldReservado;
        f.FFalhaHexa = HexaRange(d, 2, 3);
        Adiciona(f);
        break;
    }
    case 0x36: {
        // The page is byte 4 and the count is byte 5, then one fault byte per record from byte 6,
        // so record 2 is byte 8.
        const int n = byte(5);
        for (int k = 0; k < n; ++k) {
            if (!cabe(d, 6 + k)) {
                descarta(_Comando, d);
                break;
            }
            TClassFalha f;
            f.FTipoFalha = TTipoFalha::tfOldConhecido;
            f.FPaginaFalha = quint32(byte(4));
            f.FFalhaHexa = HexaByte(d, 6 + k);
            Adiciona(f);
        }
        break;
    }
    default:
        // Frames with any other command byte add nothing.
        break;
    }
}
