/*
 * Keeps the parameters of the scanner's continuous reading and turns the scanner's PID data frames
 * into their values. The parameters live in an owned list, with an index by ID that the frame
 * handler uses; the scanner comes from a getter that is asked again at each use. AssignEvents
 * connects TrataDadosPids to the scanner's data event. IniciaContinuo sends the IDs of the visible
 * or fixed parameters, and PararContinuo stops the reading and waits for it to end. Each frame
 * entry is decoded from hex text and stored in reversed byte order, except for text, which keeps
 * its order. When the ID is tracked as an AI parameter, its value also goes to that list as a
 * float, and any value listener is told.
 */
#include "TClassParamManager.h"

#include "AppError.h"
#include "Clock.h"
#include "DialogService.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// One slot for each possible 16-bit ID, so FIndice can be addressed directly by ID.
constexpr int kIdsPossiveis = 0x10000;

// Gives the value of one hex digit in either case, and -1 for any other character.
int digito(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The byte whose two digits start at p; -1 when they are not hex digits.
int byteEm(const char16_t *p)
{
    // Example: the text 3F gives 3 << 4 | 15 = 63.
    const int a = digito(p[0]);
    const int b = digito(p[1]);
    return (a < 0 || b < 0) ? -1 : (a << 4) | b;
}

// Upper-cases only a to f and leaves other characters as they are, so 3f becomes 3F.
char16_t maiuscula(char16_t c)
{
    return (c >= u'a' && c <= u'f') ? char16_t(c - u'a' + u'A') : c;
}

// Start of the scanner's continuous reading of _ids: stop any reading, clear the scanner's
// list, configure each ID in order, start. False when the stop was not acknowledged.
bool IniciarContinuo(TClass_Brisel &_brisel, const std::vector<quint16> &_ids)
{
    if (!_brisel.ComandoFinalizaContinuo())
        return false;
    _brisel.LimpaPIDS();
    for (quint16 id : _ids)
        _brisel.ConfiguraPID(id);
    _brisel.ComandoIniciaContinuo();
    return true;
}

} // namespace

TClassParamManager::TClassParamManager(TBuscaBrisel _brisel)
    : FBuscaStatus([](quint16 _id) -> const TClassStatus_Parametros * {
          TClassMenu *menu = MenuModel();
          return menu ? menu->GetStatusParamByID(_id) : nullptr;
      }),
      FBrisel(std::move(_brisel))
{
}

QString TClassParamManager::TextoValor(const TClassParamContinuo &_param) const
{
    // Status-format values show the status text found through FBuscaStatus; every other format
    // shows its formatted value.
    if (_param.FFormato == TClassParamBase::kFormatoStatus)
        return _param.GetTextoStatus(FBuscaStatus);
    return _param.GetValorFormatado();
}

QString TClassParamManager::TextoExibido(const TClassParamContinuo &_param) const
{
    return _param.GetValorExibido(FBuscaStatus);
}

// Wraps a fixed scanner in a getter that returns it on every call.
TClassParamManager::TClassParamManager(TClass_Brisel &_brisel)
    : TClassParamManager(TBuscaBrisel([b = &_brisel] { return b; }))
{
}

TClassParamManager::~TClassParamManager()
{
    FreeEvents();
}

void TClassParamManager::AssignEvents()
{
    // Clears the earlier tokens first, so that repeated calls do not pile up subscriptions.
    FTokens.clear();
    // With no getter, or a getter that gives null, nothing is subscribed.
    TClass_Brisel *b = FBrisel ? FBrisel() : nullptr;
    if (!b)
        return;
    FTokens.push_back(
        b->Event_DadosPidsRecebidos.Subscribe([this](const HexaString &_dados) { TrataDadosPids(_dados); }));
    FTokens.push_back(b->Event_EmContinuo.Subscribe([] { AddDebug(QStringLiteral("***** Continuo Iniciado")); }));
}

void TClassParamManager::FreeEvents()
{
    FTokens.clear();
}

TClassParamContinuo *TClassParamManager::AddParam(TClassParamContinuo _param)
{
    FParamList.push_back(std::make_unique<TClassParamContinuo>(std::move(_param)));
    TClassParamContinuo *p = FParamList.back().get();
    // The list owns the parameter; the index only points at it.
    IndexaParam(p);
    return p;
}

void TClassParamManager::IndexaParam(TClassParamContinuo *_param)
{
    // The index is allocated on first use; until then GetParamByID returns null for every ID.
    if (FIndice.empty())
        FIndice.assign(kIdsPossiveis, nullptr);
    // The first parameter with a given ID keeps the slot; a later duplicate stays in the list but
    // is never found by ID.
    if (!FIndice[_param->FID])
        FIndice[_param->FID] = _param;
}

TClassParamContinuo *TClassParamManager::GetParamByIndex(int _index) const
{
    if (_index < 0 || _index >= GetParamCount())
        return nullptr;
    return FParamList[size_t(_index)].get();
}

TClassParamContinuo *TClassParamManager::GetParamByID(quint16 _id) const
{
    return FIndice.empty() ? nullptr : FIndice[_id];
}

int TClassParamManager::GetFixedCount() const
{
    int n = 0;
    for (const auto &p : FParamList)
        n += p->FFixado ? 1 : 0;
    return n;
}

TClassParamContinuo *TClassParamManager::GetParamFixedByIndex(int _index) const
{
    if (_index < 0)
        return nullptr;
    // _index counts down only on fixed parameters, so index 1 gives the second fixed parameter in
    // list order.
    for (const auto &p : FParamList)
        if (p->FFixado && _index-- == 0)
            return p.get();
    return nullptr;
}

TClassParamContinuo *TClassParamManager::GetParamNotFixedByIndex(int _index) const
{
    if (_index < 0)
        return nullptr;
    for (const auto &p : FParamList)
        if (!p->FFixado && _index-- == 0)
            return p.get();
    return nullptr;
}

bool TClassParamManager::IniciaContinuo()
{
    try {
        AddDebug(QStringLiteral("***** Iniciando Continuo"));
        // Clears every value so that values from an earlier reading are not shown.
        for (const auto &p : FParamList)
            p->SetValueHex({});
        AddDebug(QStringLiteral("***** Reiniciando Valores"));

        TClass_Brisel *b = FBrisel ? FBrisel() : nullptr;
        // The wait dialog opens unless one is already showing or the scanner is reconnecting.
        if (!Dialogs().StatusShowing() && !(b && b->GetReconectando()))
            Dialogs().WaitStatus();

        std::vector<quint16> ids;
        for (const auto &p : FParamList) {
            // Only visible or fixed parameters are read, and their IDs are sent in list order.
            if (p->FVisible || p->FFixado) {
                ids.push_back(p->FID);
                p->SetValueHex({});
            }
        }
        // Without a connected scanner nothing is sent, and the reading is reported as not started.
        if (!b || !b->GetConectado())
            return false;
        return IniciarContinuo(*b, ids);
    } catch (const std::exception &e) {
        AddDebug(QStringLiteral("Exceção ao iniciar contínuo: ") + AppError::Texto(e));
        return false;
    }
}

void TClassParamManager::PararContinuo()
{
    Dialogs().WaitStatus();
    TClass_Brisel *b = FBrisel ? FBrisel() : nullptr;
    if (b && b->GetConectado()) {
        try {
            b->ComandoFinalizaContinuo();
            b->LimpaPIDS();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Exceção ao parar contínuo: ") + AppError::Texto(e));
        }
    }
    // Every parameter is hidden, whether or not the scanner could be reached.
    for (const auto &p : FParamList)
        p->FVisible = false;

    AddDebug(QStringLiteral("Aguardar Continuo Parar"));
    // A scanner that never confirms the stop, or a link that went away, must not hold the
    // screen here for ever.
    if (b) {
        Clock &clock = b->GetClock();
        // Polls every kPausaParadaMs until GetEmContinuo clears, the link drops or kEsperaParadaMs
        // has passed, whichever comes first.
        const qint64 limite = clock.nowMs() + kEsperaParadaMs;
        while (b->GetEmContinuo()) {
            if (!b->GetConectado()) {
                AddDebug(QStringLiteral("Continuo - conexão perdida aguardando parar"));
                break;
            }
            if (clock.nowMs() >= limite) {
                AddDebug(QStringLiteral("Continuo - tempo esgotado aguardando parar"));
                break;
            }
            clock.sleepMs(kPausaParadaMs);
            // Lets pending events be handled during the wait.
            QCoreApplication::processEvents();
        }
    }
    AddDebug(QStringLiteral("Continuo Parado"));
}

void TClassParamManager::AddParamIA(quint16 _id)
{
    // Skips an ID that is already tracked, and one for which the selected system's group has no
    // value.
    if (FParamIAManager.GetParamByID(_id))
        return;
    TClassMenu *menu = MenuModel();
    const TClassInfoSistema *info = menu ? menu->SistemaSelecionadoInfo() : nullptr;
    if (!info || !menu->GetSagenValor(info->FID_GrupoSagen, _id))
        return;
    AddDebug(QStringLiteral("ParamIA adicionado: ") + QString::number(_id));
    FParamIAManager.Add(_id);
}

void TClassParamManager::TrataDadosPids(const HexaString &_dados)
{
    // Each byte takes two digits and a separator, and the last byte has no separator: AA BB CC has
    // 8 characters and (8 + 1) / 3 = 3 bytes.
    const qsizetype bytes = (_dados.size() + 1) / 3;
    // A frame too short for the header and one entry is ignored; trailing bytes that do not fill a
    // whole entry are skipped.
    if (bytes < kBytesCabecalho + kBytesEntrada)
        return;
    const qsizetype entradas = (bytes - kBytesCabecalho) / kBytesEntrada;
    const char16_t *texto = reinterpret_cast<const char16_t *>(_dados.utf16());
    for (qsizetype k = 0; k < entradas; ++k)
        TrataEntrada(texto + (kBytesCabecalho + k * kBytesEntrada) * 3);
}

// _entrada: the text of the entry's seven bytes (each two digits and a separator).
void TClassParamManager::TrataEntrada(const char16_t *_entrada)
{
    // Layout: the ID's high byte is at offset 0 and its low byte at 3, the format at 6 and the
    // four value bytes at 9, 12, 15 and 18; any byte that is not hex drops the entry.
    const int idAlto = byteEm(_entrada);
    const int idBaixo = byteEm(_entrada + 3);
    if (idAlto < 0 || idBaixo < 0)
        return;
    // Example: the bytes 01 0C give ID 0x010C; an ID that has no parameter is ignored.
    const quint16 id = quint16((idAlto << 8) | idBaixo);
    TClassParamContinuo *p = GetParamByID(id);
    if (!p)
        return;
    const int formato = byteEm(_entrada + 6);
    if (formato < 0)
        return;
    int valorBytes[4];
    for (int i = 0; i < 4; ++i) {
        valorBytes[i] = byteEm(_entrada + 9 + 3 * i);
        if (valorBytes[i] < 0)
            return;
    }

    // The parameter takes the format from the wire when its own format is 0 or differs from it.
    if (p->FFormato == 0 || p->FFormato != formato) {
        if (DebugLigado())
            AddDebug(QStringLiteral("********** Formato alterado de: ") + QString::number(p->FFormato)
                     + QStringLiteral(" para: ") + QString::number(formato));
        p->FFormato = quint8(formato);
    }

    // The stored value: in wire order for text, reversed for every other format.
    const bool emOrdem = formato == TClassParamBase::kFormatoTexto;
    char16_t valor[11];
    quint8 guardado[4];
    // Example: the wire value 11 22 33 44 in a format other than text is stored as the text 44 33
    // 22 11, and guardado holds 44, 33, 22, 11.
    for (int i = 0; i < 4; ++i) {
        const int origem = emOrdem ? i : 3 - i;
        const char16_t *d = _entrada + 9 + 3 * origem;
        valor[3 * i] = maiuscula(d[0]);
        valor[3 * i + 1] = maiuscula(d[1]);
        if (i < 3)
            valor[3 * i + 2] = u' ';
        guardado[i] = quint8(valorBytes[origem]);
    }
    const QStringView novo(valor, 11);

    if (!FParamIAManager.IsEmpty() && FParamIAManager.GetParamByID(id)) {
        // guardado[0] is the least significant byte, so for that example the bits are 0x11223344,
        // which are then read as a float.
        const quint32 bits =
            quint32(guardado[0]) | quint32(guardado[1]) << 8 | quint32(guardado[2]) << 16 | quint32(guardado[3]) << 24;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        FParamIAManager.AddValue(id, double(f));
    }

    // A changed value is stored, while an unchanged one only raises FCountEqual; once the count is
    // above 2, an unchanged value is stored again.
    const bool armazena = novo != p->ValueHex() || p->FCountEqual > 2;
    if (armazena) {
        p->SetValueHex(novo.toString());
        FValorAlterado = true;
    } else {
        ++p->FCountEqual;
    }
    // Checked first: the text of the value is built only while someone listens.
    if (FEvent_ValorRecebido) {
        const HexaString valorTexto = novo.toString();
        FEvent_ValorRecebido(TValorRecebido{*p, valorTexto, armazena});
    }
}
