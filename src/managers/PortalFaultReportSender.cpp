/*
 * Sends the fault report to the portal through the AI service. GeraRelatorio builds the report
 * with Monta from the typed data, the faults, the ECU lines, the scanner's AI values, the menu
 * selection and the context. It then shows a wait status and calls the service. The answer clears
 * the sending flag and, unless the asking screen has closed, Conclui turns the returned key into
 * the report's address and opens it.
 */
#include "PortalFaultReportSender.h"

#include "AiService.h"
#include "AppError.h"
#include "DialogService.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TListaFalhasDTB.h"

#include <QDateTime>
#include <QPointer>

PortalFaultReportSender::PortalFaultReportSender(AiService &_Ai, TClassConnectionManager &_Conexao,
                                                 std::function<Contexto()> _Contexto,
                                                 std::function<bool(const QString &)> _AbreUrl)
    : FAi(_Ai), FConexao(_Conexao), FContexto(std::move(_Contexto)), FAbreUrl(std::move(_AbreUrl))
{
}

// ReportInfos is built with the counts of faults, ECU lines and scanner AI values, and each list
// is then filled by index; without a scanner object the AI list and the scanner fields stay as
// built.
ReportInfos PortalFaultReportSender::Monta(const Dados &_Dados, const TListaFalhasDTB &_Falhas,
                                           const std::vector<TClassInfoUCE> &_InfoUCE,
                                           TClassConnectionManager &_Conexao, TClassMenu *_Menu,
                                           const Contexto &_Contexto, const QString &_UltimoTextoIa)
{
    TClass_Brisel *b = _Conexao.GetBrisel();
    std::vector<V1_ReportSagenClass> pids;
    if (b)
        pids = b->GetPidSagenList();
    ReportInfos r(_Falhas.Count(), int(_InfoUCE.size()), int(pids.size()));

    r.FLanguage = _Contexto.FIdioma;
    // A year that is not a number, an empty field included, becomes 0.
    r.FYear = _Dados.FAno.trimmed().toInt();
    for (int i = 0; i < _Falhas.Count(); ++i) {
        const TClassFalhaDTB &f = *_Falhas.Lista()[size_t(i)];
        r.FFaults[size_t(i)] = {f.FFalhaPC, f.FStatusDesc, f.FDescricao};
    }
    if (b) {
        // A failing scanner query is only logged; the report still goes out with whatever was read
        // before the throw.
        try {
            r.FSerial = b->GetNrSerie();
            r.FFirmware = b->GetVersaoFirmware();
            r.FEquipment = b->GetTipoEquipamentoLabel();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("GeraRelatorio, dados do equipamento: ") + AppError::Texto(e));
        }
    }
    r.FDateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    r.FLicensePlate = _Dados.FPlaca;
    r.FVin = _Dados.FVin;
    r.FOdometer = _Dados.FOdometer;
    // Without a menu model the vehicle and system fields stay as built.
    if (_Menu) {
        if (const TClassAssocSistema *s = _Menu->SistemaSelecionado()) {
            r.FSystem = s->FNome;
            r.FSystemId = s->FID;
        }
        if (const TClassModelo *m = _Menu->ModeloSelecionado()) {
            r.FModelId = m->FID;
            r.FEngine = m->FNome;
        }
        if (const TClassMontadora *m = _Menu->MontadoraSelecionada())
            r.FManufacturer = m->FNome;
        if (const TClassSiglaSistema *s = _Menu->SiglaSelecionada())
            r.FSystemCategory = s->FNome;
        if (const TClassGrupoModelo *g = _Menu->GrupoSelecionado())
            r.FModel = g->FNome;
    }
    r.FDiagVersion = _Contexto.FVersaoPrograma;
    // Service pack 3 gives SP3.
    r.FSoftwareVersion = QStringLiteral("SP") + QString::number(_Contexto.FServicePack);
    for (size_t i = 0; i < _InfoUCE.size(); ++i)
        r.FInfoEcu[i] = {_InfoUCE[i].FTitulo, _InfoUCE[i].FValue};
    for (size_t i = 0; i < pids.size(); ++i) {
        V1_ReportSagenClass &p = pids[i];
        // A value the scanner sent without a title takes the menu's title and unit for its
        // parameter ID.
        if (p.FTitulo.isEmpty() && _Menu)
            _Menu->GetParamInfo(p.FParamId, p.FTitulo, p.FUnidade);
        ReportInfos::TSagEnValue &v = r.FSagEnValues[i];
        v.FColor = p.FClassification;
        ReportInfos::FormataFaixa(p.FMinValue, p.FMaxValue, v.FRangeInf, v.FRangeSup);
        v.FUnitValue = p.FUnidade.trimmed();
        v.FParameter = p.FTitulo.trimmed();
    }
    if (!_UltimoTextoIa.isEmpty())
        r.FTuvOraInstruction = ReportInfos::SemMarcadores(_UltimoTextoIa);
    return r;
}

PortalFaultReportSender::~PortalFaultReportSender() = default;

void PortalFaultReportSender::GeraRelatorio(const Dados &_Dados, const TListaFalhasDTB &_Falhas,
                                            const std::vector<TClassInfoUCE> &_InfoUCE, QObject *_Tela)
{
    // A request made while one is in flight is dropped with a log line only; nothing is shown.
    if (FEnviando) {
        AddDebug(QStringLiteral("GeraRelatorio: um relatório já está sendo enviado"));
        return;
    }
    const Contexto contexto = FContexto ? FContexto() : Contexto{};
    const ReportInfos relatorio =
        Monta(_Dados, _Falhas, _InfoUCE, FConexao, MenuModel(), contexto, FAi.UltimoTexto());
    FEnviando = true;
    Dialogs().ShowStatus(QStringLiteral("aguarde"));
    // The QPointer becomes null when the screen is destroyed; comTela tells a closed screen apart
    // from a call made without one.
    QPointer<QObject> tela(_Tela);
    const bool comTela = _Tela != nullptr;
    std::weak_ptr<bool> vivo = FVivo;
    // Without a screen to answer to, the outcome still needs someone to tell.
    FAi.CriaRelatorio(relatorio, nullptr, [this, vivo, tela, comTela](const QString &_Chave) {
        // An expired weak pointer means the sender is gone, so the callback touches no member.
        if (vivo.expired())
            return;
        FEnviando = false;
        // The flag is cleared, but the wait status is not hidden and no outcome is shown.
        if (comTela && !tela) {
            AddDebug(QStringLiteral("GeraRelatorio: tela fechada antes da resposta"));
            return;
        }
        Dialogs().HideStatus();
        Conclui(_Chave);
    });
}

void PortalFaultReportSender::Conclui(const QString &_Chave)
{
    // A report without a key cannot be opened: the page would only show an error.
    if (_Chave.isEmpty()) {
        AddDebug(QStringLiteral("GeraRelatorio: o serviço não deu chave"));
        Dialogs().Information(QStringLiteral("atencao"), QStringLiteral("falhaGerarRelatorio"));
        return;
    }
    const QString url = FAi.UrlRelatorio(_Chave);
    AddDebug(QStringLiteral("GeraRelatorio: ") + url);
    // Without a browser the technician can still type the address elsewhere.
    if (FAbreUrl && !FAbreUrl(url))
        Dialogs().Information(QStringLiteral("Atencao"), Traduz(QStringLiteral("navegadorNaoAbriu")) + QLatin1Char(' ') + url);
}
