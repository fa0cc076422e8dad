/*
 * Builds a diagnosis report as HTML from a DiagnosisJournal and the vehicle's kept scans, then
 * writes it with a PDF rendering into a reports folder. Html assembles fixed sections in order
 * (vehicle, scanner, ECU identification, fault readings, erases, live values, tests, then the scan
 * comparison when there are scans) from small helpers that translate labels through Traduz and
 * escape every text. Pasta and NomeBase give the folder and base name that Salva receives. Salva
 * checks both file names, creates the folder and commits the HTML first and the PDF second, each
 * through QSaveFile.
 */
#include "DiagnosisReport.h"

#include "DiagnosisJournal.h"
#include "RecordingFileName.h"
#include "SafeFileName.h"
#include "TClassDictionaryManager.h"

#include <QDir>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

// Every text from the journal, the dictionary or the scanner passes through this before it enters
// the markup, so characters such as < or & show as text instead of changing the page.
QString E(const QString &_Texto)
{
    return _Texto.toHtmlEscaped();
}

QString Data(const QDateTime &_Quando)
{
    // One fixed, locale-independent format for every time shown inside the report, seconds
    // included.
    return _Quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Secao(const QString &_Key)
{
    // A section heading from a dictionary key; the translated text is escaped like any other text.
    return QStringLiteral("<h2>") + E(Traduz(_Key)) + QStringLiteral("</h2>\n");
}

QString Vazio()
{
    // The paragraph written in place of a section that has nothing recorded.
    return QStringLiteral("<p><i>") + E(Traduz(QStringLiteral("relNadaRegistrado"))) + QStringLiteral("</i></p>\n");
}

// A two-column table of label and value; lines without a value are left out.
QString Campos(const std::vector<std::pair<QString, QString>> &_Campos)
{
    // A value that is blank after trimming drops the whole row, so the vehicle and scanner tables
    // show only what is known; each label gets a trailing colon.
    QString h = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">\n");
    for (const auto &[rotulo, valor] : _Campos)
        if (!valor.trimmed().isEmpty())
            h += QStringLiteral("<tr><td><b>") + E(rotulo) + QStringLiteral(":</b></td><td>") + E(valor)
                 + QStringLiteral("</td></tr>\n");
    return h + QStringLiteral("</table>\n");
}

QString Tabela(const QStringList &_Cabecalho, const std::vector<QStringList> &_Linhas,
               const std::vector<bool> &_Marcadas = {})
{
    // Headers get a grey background; the table spans the page width so the PDF and HTML lay it out
    // alike.
    QString h = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">\n<tr>");
    for (const QString &c : _Cabecalho)
        h += QStringLiteral("<th bgcolor=\"#e0e0e0\" align=\"left\">") + E(c) + QStringLiteral("</th>");
    h += QStringLiteral("</tr>\n");
    for (size_t i = 0; i < _Linhas.size(); ++i) {
        // _Marcadas may be shorter than _Linhas or empty: rows past its end count as unmarked. A
        // marked row gets the class "changed", an orange background and bold cells.
        const bool marcada = i < _Marcadas.size() && _Marcadas[i];
        h += marcada ? QStringLiteral("<tr class=\"changed\" bgcolor=\"#ffe0b2\">") : QStringLiteral("<tr>");
        for (const QString &c : _Linhas[i])
            h += QStringLiteral("<td>") + (marcada ? QStringLiteral("<b>") + E(c) + QStringLiteral("</b>") : E(c))
                 + QStringLiteral("</td>");
        h += QStringLiteral("</tr>\n");
    }
    return h + QStringLiteral("</table>\n");
}

QString Falhas(const std::vector<DiagnosisJournal::Fault> &_Falhas)
{
    // An empty list gives the dictionary's sistemaOk text instead of an empty table, which is how
    // a clean reading appears.
    if (_Falhas.empty())
        return QStringLiteral("<p>") + E(Traduz(QStringLiteral("sistemaOk"))) + QStringLiteral("</p>\n");
    std::vector<QStringList> linhas;
    for (const DiagnosisJournal::Fault &f : _Falhas)
        linhas.push_back({f.code, f.description, f.status});
    return Tabela({Traduz(QStringLiteral("relCodigo")), Traduz(QStringLiteral("relDescricao")),
                   Traduz(QStringLiteral("relEstado"))},
                  linhas);
}

QString Desfecho(DiagnosisJournal::Outcome _D)
{
    // Cancelled and any value outside the enum both fall through to the cancelled text after the
    // switch.
    switch (_D) {
    case DiagnosisJournal::Outcome::FinishedByScanner:
        return Traduz(QStringLiteral("relFinalizadoEquipamento"));
    case DiagnosisJournal::Outcome::Refused:
        return Traduz(QStringLiteral("relRecusado"));
    case DiagnosisJournal::Outcome::TimedOut:
        return Traduz(QStringLiteral("relTempoEsgotado"));
    case DiagnosisJournal::Outcome::Cancelled:
        break;
    }
    return Traduz(QStringLiteral("relCancelado"));
}

QString Mudanca(ScanHistory::Change _M)
{
    // None and any value outside the enum both give the no-change text after the switch.
    switch (_M) {
    case ScanHistory::Change::NewFaults:
        return Traduz(QStringLiteral("relFalhasNovas"));
    case ScanHistory::Change::ClearedFaults:
        return Traduz(QStringLiteral("relFalhasEliminadas"));
    case ScanHistory::Change::StoppedAnswering:
        return Traduz(QStringLiteral("relParouResponder"));
    case ScanHistory::Change::StartedAnswering:
        return Traduz(QStringLiteral("relPassouResponder"));
    case ScanHistory::Change::None:
        break;
    }
    return Traduz(QStringLiteral("relSemMudanca"));
}

QString Buscas(const std::vector<ScanHistory::Scan> &_Buscas)
{
    // back() needs a non-empty list; Html calls this only when _Buscas has entries.
    const ScanHistory::Scan &ultima = _Buscas.back();
    const auto quando = [](const ScanHistory::Scan &_S) {
        // A scan's time is the scanner's own date string when it gave one, else the time the scan
        // was saved, in the report's format.
        return _S.scannerDate.isEmpty() ? Data(_S.saved) : _S.scannerDate;
    };
    // With one scan there is nothing to compare: the latest scan's systems and fault counts are
    // listed under its time.
    if (_Buscas.size() < 2) {
        std::vector<QStringList> linhas;
        for (const ScanHistory::System &s : ultima.systems)
            linhas.push_back({s.name, QString::number(s.faults)});
        return QStringLiteral("<p>") + E(Traduz(QStringLiteral("relUltima")) + QStringLiteral(": ") + quando(ultima))
               + QStringLiteral("</p>\n")
               + Tabela({Traduz(QStringLiteral("relSistema")), Traduz(QStringLiteral("relFalhas"))}, linhas);
    }
    // With two or more scans only the last two are compared; older ones do not appear.
    const ScanHistory::Scan &anterior = _Buscas[_Buscas.size() - 2];
    std::vector<QStringList> linhas;
    std::vector<bool> marcadas;
    const auto conta = [](const std::optional<int> &_N) {
        // A missing count (empty optional) means the system did not answer in that scan and shows
        // the dictionary's text for it.
        return _N ? QString::number(*_N) : Traduz(QStringLiteral("relNaoRespondeu"));
    };
    for (const ScanHistory::Row &r : ScanHistory::Compara(anterior, ultima)) {
        linhas.push_back({r.name, conta(r.before), conta(r.after), Mudanca(r.change)});
        // Rows whose change is not None are highlighted by Tabela.
        marcadas.push_back(r.change != ScanHistory::Change::None);
    }
    return Tabela({Traduz(QStringLiteral("relSistema")),
                   Traduz(QStringLiteral("relAnterior")) + QStringLiteral(" (") + quando(anterior) + QLatin1Char(')'),
                   Traduz(QStringLiteral("relUltima")) + QStringLiteral(" (") + quando(ultima) + QLatin1Char(')'),
                   Traduz(QStringLiteral("relMudanca"))},
                  linhas, marcadas);
}

} // namespace

QString DiagnosisReport::Html(const DiagnosisJournal &_J, const std::vector<ScanHistory::Scan> &_Buscas)
{
    const DiagnosisJournal::Vehicle &v = _J.GetVehicle();
    const DiagnosisJournal::Scanner &s = _J.GetScanner();
    // The same title key serves as the document title and the first heading.
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + E(Traduz(QStringLiteral("relTitulo")))
                + QStringLiteral("</title></head><body>\n<h1>") + E(Traduz(QStringLiteral("relTitulo")))
                + QStringLiteral("</h1>\n");
    h += QStringLiteral("<p>") + E(Traduz(QStringLiteral("relInicio"))) + QStringLiteral(": ")
         + E(Data(_J.Started())) + QStringLiteral("</p>\n");

    h += Secao(QStringLiteral("relVeiculo"));
    // The group is put before the model unless the group is empty or the model name already starts
    // with it: group "X" with model "X 1.0" stays "X 1.0"; group "X" with model "1.0" becomes "X
    // 1.0".
    h += Campos({{Traduz(QStringLiteral("relFabricante")), v.make},
                 {Traduz(QStringLiteral("relModelo")), v.modelGroup.isEmpty() || v.model.startsWith(v.modelGroup)
                                                           ? v.model
                                                           : v.modelGroup + QLatin1Char(' ') + v.model},
                 {Traduz(QStringLiteral("relSistema")), v.system},
                 {Traduz(QStringLiteral("vin")), v.vin},
                 {Traduz(QStringLiteral("placa")), v.plate},
                 {Traduz(QStringLiteral("ano")), v.year},
                 {Traduz(QStringLiteral("odometer")), v.odometer}});

    h += Secao(QStringLiteral("relEquipamento"));
    h += Campos({{Traduz(QStringLiteral("relModelo")), s.model},
                 {Traduz(QStringLiteral("nrSerie")), s.serial},
                 {Traduz(QStringLiteral("firmware")), s.firmware},
                 {Traduz(QStringLiteral("versaoSwDiag")), s.program}});

    h += Secao(QStringLiteral("relIdentificacaoUce"));
    if (_J.Ecu().empty()) {
        h += Vazio();
    } else {
        std::vector<std::pair<QString, QString>> linhas;
        for (const TClassInfoUCE &i : _J.Ecu())
            linhas.push_back({i.FTitulo, i.FValue});
        h += Campos(linhas);
    }

    h += Secao(QStringLiteral("relFalhasLidas"));
    // Each reading gets its own heading with its time, followed by its fault table or the
    // clean-system text.
    if (_J.Readings().empty())
        h += Vazio();
    for (const DiagnosisJournal::FaultReading &l : _J.Readings())
        h += QStringLiteral("<h3>") + E(Traduz(QStringLiteral("relLeitura")) + QStringLiteral(" ") + Data(l.when))
             + QStringLiteral("</h3>\n") + Falhas(l.faults);

    h += Secao(QStringLiteral("relFalhasApagadas"));
    if (_J.Erases().empty())
        h += Vazio();
    for (const DiagnosisJournal::Erase &a : _J.Erases()) {
        h += QStringLiteral("<h3>") + E(Data(a.when) + QStringLiteral(" - ")
                                        + Traduz(a.confirmed ? QStringLiteral("relApagadoConfirmado")
                                                             : QStringLiteral("relApagadoSemResposta")))
             + QStringLiteral("</h3>\n");
        // An erase that copied no faults (a second erase after the same reading) shows only its
        // heading line.
        if (!a.faults.empty())
            h += Falhas(a.faults);
    }

    h += Secao(QStringLiteral("relValoresAoVivo"));
    if (_J.Live().empty()) {
        h += Vazio();
    } else {
        std::vector<QStringList> linhas;
        for (const DiagnosisJournal::LiveValue &l : _J.Live())
            linhas.push_back({l.title, l.value, l.unit});
        h += Tabela({Traduz(QStringLiteral("relParametro")), Traduz(QStringLiteral("relValor")),
                     Traduz(QStringLiteral("relUnidade"))},
                    linhas);
    }

    h += Secao(QStringLiteral("relTestes"));
    if (_J.Tests().empty()) {
        h += Vazio();
    } else {
        std::vector<QStringList> linhas;
        for (const DiagnosisJournal::TestRun &t : _J.Tests())
            linhas.push_back({Data(t.when), t.title,
                              Traduz(t.adjustment ? QStringLiteral("relAjuste") : QStringLiteral("relAtuador")),
                              Desfecho(t.outcome)});
        h += Tabela({Traduz(QStringLiteral("relHora")), Traduz(QStringLiteral("relTeste")),
                     Traduz(QStringLiteral("relTipo")), Traduz(QStringLiteral("relResultado"))},
                    linhas);
    }

    // The scan section, heading included, is left out when there are no kept scans.
    if (!_Buscas.empty()) {
        h += Secao(QStringLiteral("relBuscas"));
        h += Buscas(_Buscas);
    }
    return h + QStringLiteral("</body></html>\n");
}

QString DiagnosisReport::Pasta(const QString &_pathFiles)
{
    // The reports folder under the files folder; it is not created here, Salva does that.
    return QDir(_pathFiles).filePath(kPasta);
}

QString DiagnosisReport::NomeBase(const QString &_Veiculo, const QDateTime &_Quando)
{
    // The time uses dashes instead of colons, unlike the times inside the report, so it can be
    // part of a file name.
    return RecordingFileName::Parte(_Veiculo, QStringLiteral("veiculo")) + QLatin1Char(' ')
           + _Quando.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

bool DiagnosisReport::Salva(const QString &_Pasta, const QString &_NomeBase, const QString &_Html,
                            const QString &_Titulo, Files &_Files, QString &_Erro)
{
    _Erro.clear();
    // Both outputs are cleared first: on any failure _Files stays empty and _Erro holds the
    // reason.
    _Files = {};
    const QString nomeHtml = _NomeBase + QStringLiteral(".html");
    const QString nomePdf = _NomeBase + QStringLiteral(".pdf");
    // Both names are checked before anything is written; the rejection reason reported is the PDF
    // name's.
    if (!SafeFileName::IsSafe(nomeHtml) || !SafeFileName::IsSafe(nomePdf)) {
        _Erro = SafeFileName::RejectReason(nomePdf);
        return false;
    }
    const QDir pasta(_Pasta);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(_Pasta)) {
        _Erro = QStringLiteral("pasta não criada: ") + _Pasta;
        return false;
    }
    QSaveFile html(pasta.filePath(nomeHtml));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an older report of the same name untouched. If the PDF then fails, this new
    // HTML stays in place while _Files stays empty.
    if (!html.open(QIODevice::WriteOnly) || html.write(_Html.toUtf8()) < 0 || !html.commit()) {
        _Erro = html.errorString();
        return false;
    }
    // The PDF replaces its target only when whole, as the HTML does.
    const QString pdf = pasta.filePath(nomePdf);
    QSaveFile arquivo(pdf);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        _Erro = arquivo.errorString();
        return false;
    }
    {
        // Given a device it does not own, the writer never closes it: the commit stays ours.
        QPdfWriter writer(&arquivo);
        writer.setTitle(_Titulo);
        writer.setCreator(QStringLiteral("Orva6"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(150);
        // The PDF is laid out again from the same HTML string, so both files show the same
        // sections.
        QTextDocument doc;
        doc.setHtml(_Html);
        doc.print(&writer);
    }
    // A zero-size file means the writer produced nothing; it counts as a failure and the temporary
    // file is left uncommitted.
    if (arquivo.size() == 0 || !arquivo.commit()) {
        _Erro = QStringLiteral("PDF não gravado: ") + pdf;
        return false;
    }
    // Both paths are reported only after both files were committed.
    _Files = {pasta.filePath(nomeHtml), pdf};
    return true;
}
