#pragma once

#include "FaultReportSender.h"
#include "ReportInfos.h"

#include <functional>
#include <memory>

class AiService;
class TClassConnectionManager;
class TClassMenu;

// The fault report through the portal's report service: the report is built from the
// selection, the scanner, the reading and the AI values, posted, and opened in the browser
// under the key the service gives; without a key the technician is told it failed.
class PortalFaultReportSender : public FaultReportSender
{
public:
    // What the report carries besides the reading.
    struct Contexto
    {
        int FIdioma = 0;
        int FServicePack = 0;
        QString FVersaoPrograma;
    };

    PortalFaultReportSender(AiService &_Ai, TClassConnectionManager &_Conexao, std::function<Contexto()> _Contexto,
                            std::function<bool(const QString &)> _AbreUrl);
    ~PortalFaultReportSender() override;
    PortalFaultReportSender(const PortalFaultReportSender &) = delete;
    PortalFaultReportSender &operator=(const PortalFaultReportSender &) = delete;

    // The post runs off the UI thread under the wait status; a second request while one is
    // out is ignored.
    void GeraRelatorio(const Dados &_Dados, const TListaFalhasDTB &_Falhas,
                       const std::vector<TClassInfoUCE> &_InfoUCE, QObject *_Tela) override;
    bool Enviando() const { return FEnviando; }

    // The report of a reading; _Menu may be null (no selection), _Conexao without a scanner.
    static ReportInfos Monta(const Dados &_Dados, const TListaFalhasDTB &_Falhas,
                             const std::vector<TClassInfoUCE> &_InfoUCE, TClassConnectionManager &_Conexao,
                             TClassMenu *_Menu, const Contexto &_Contexto, const QString &_UltimoTextoIa);

private:
    void Conclui(const QString &_Chave);

    AiService &FAi;
    TClassConnectionManager &FConexao;
    std::function<Contexto()> FContexto;
    std::function<bool(const QString &)> FAbreUrl;
    bool FEnviando = false;
    // Expires with this sender: an answer that comes later does not touch it.
    std::shared_ptr<bool> FVivo = std::make_shared<bool>(true);
};
