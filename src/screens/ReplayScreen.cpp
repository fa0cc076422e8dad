/*
 * Builds the replay screen, which owns the recording read from disk and a replay session over it,
 * lists the recording's facts and offers one button per viewer. Abre reads a recording on a worker
 * thread and then, back on the application's thread, opens the screen. AbreVisor builds a
 * parameter manager on the session, fills it from the recording's parameters, and opens the chosen
 * viewer with this screen's footer and playback controls. VisorFechou frees that manager when the
 * viewer closes. FManager stays set while a viewer is open, so only one viewer is open at a time.
 */
#include "ReplayScreen.h"

#include "CommonDialogs.h"
#include "RecordingsScreen.h"
#include "ReplayControls.h"
#include "ReplayScanner.h"
#include "ReplaySession.h"
#include "ScreenHost.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassParamManager.h"
#include "TClassSystemDebug.h"
#include "TfrmContinuoOrva6.h"
#include "TfrmGraficoOrva6.h"
#include "TfrmVisualGraphOrva6.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <thread>

namespace {

// The keys of the viewer buttons' texts, in TVisor order.
const char *const kChavesVisores[ReplayScreen::kQtdVisores] = {"continuoNumerico", "continuoVG", "continuoGrafico"};

} // namespace

// FReplay and FStatus use *FGravacao, which is valid here because FGravacao is declared before
// them.
ReplayScreen::ReplayScreen(std::unique_ptr<RecordingReader> _Gravacao, TClassConnectionManager &_Conexao,
                           Clock &_Clock, QWidget *_Parent)
    : ScreenBase(_Parent), FGravacao(std::move(_Gravacao)), FClock(_Clock), FConexao(_Conexao),
      FReplay(std::make_unique<ReplaySession>(*FGravacao, _Clock)), FStatus(TextosDeStatus(*FGravacao))
{
    setObjectName(QStringLiteral("ReplayScreen"));
    // try_emplace keeps the format of the first value for each parameter; later values with the
    // same id change nothing.
    for (const RecordedValue &v : FGravacao->Valores())
        FLidos.try_emplace(v.id, v.formato);
    auto *lay = new QVBoxLayout(Content());
    lay->setContentsMargins(U(48), U(32), U(48), U(32));
    lay->setSpacing(U(32));
    FInfo = new QLabel(Content());
    FInfo->setObjectName(QStringLiteral("lblInfoGravacao"));
    FInfo->setWordWrap(true);
    FInfo->setTextFormat(Qt::PlainText);
    lay->addWidget(FInfo);
    auto *linha = new QHBoxLayout;
    linha->setSpacing(U(24));
    // Clicking a button moves the highlight to it as well as opening its viewer.
    for (int i = 0; i < kQtdVisores; ++i) {
        auto *b = new QPushButton(Content());
        b->setObjectName(QStringLiteral("btnVisor%1").arg(i));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(U(120));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QPushButton::clicked, this, [this, i] {
            FCursor = i;
            MostraCursor();
            AbreVisor(TVisor(i));
        });
        linha->addWidget(b);
        FBotoes[i] = b;
    }
    lay->addLayout(linha);
    lay->addStretch(1);
    // These controls sit on this screen itself; each viewer gets its own in AbreVisor.
    ReplayControls::Instala(*this, *this);
    // FInfo exists by now, so LookChanged styles it instead of returning early.
    FillTexts();
    LookChanged();
}

ReplayScreen::~ReplayScreen()
{
    // The viewer's manager lets go of the session before the session goes.
    if (FManager)
        FManager->FreeEvents();
    FManager.reset();
}

std::map<quint16, TClassStatus_Parametros> ReplayScreen::TextosDeStatus(const RecordingReader &_Gravacao)
{
    std::map<quint16, TClassStatus_Parametros> r;
    for (const RecordedValue &v : _Gravacao.Valores()) {
        // Only four-byte state values carry an ID; every other value is skipped.
        if (v.formato != TClassParamBase::kFormatoStatus || v.valor.size() != 4)
            continue;
        // The state ID is the value as a float, least significant byte first.
        const quint32 bits = quint8(v.valor[0]) | quint32(quint8(v.valor[1])) << 8
                             | quint32(quint8(v.valor[2])) << 16 | quint32(quint8(v.valor[3])) << 24;
        // memcpy reads the bits as a float without aliasing the integer.
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f))
            continue;
        // Rounded to the nearest integer and dropped unless it fits in quint16; for example, a
        // float of 2.9999 gives ID 3.
        const double id = std::nearbyint(double(f));
        if (id < 0 || id > 0xFFFF)
            continue;
        // The first text seen for an ID is kept.
        r.try_emplace(quint16(id), quint16(id), v.texto);
    }
    return r;
}

void ReplayScreen::Abre(const QString &_Caminho, TClassConnectionManager &_Conexao, Clock &_Clock,
                        std::function<void()> _Fechou)
{
    // The wait status stays up until the result is back on the application's thread.
    CommonDialogs::ShowStatus(QStringLiteral("aguarde"));
    // The reader and the error text sit behind shared pointers, so both lambdas can capture them
    // by copy even though the reader itself is move-only.
    auto gravacao = std::make_shared<std::unique_ptr<RecordingReader>>(std::make_unique<RecordingReader>());
    auto erro = std::make_shared<QString>();
    // The application outlives the reading; nothing of the caller is touched off its thread.
    QPointer<QCoreApplication> app(QCoreApplication::instance());
    // _Conexao and _Clock are captured by reference and must stay alive until the posted call has
    // run.
    std::thread([_Caminho, gravacao, erro, app, &_Conexao, &_Clock, _Fechou]() mutable {
        const bool ok = (*gravacao)->Abre(_Caminho, *erro);
        // If the application has already gone, the result is dropped without posting.
        if (!app)
            return;
        // Posting to the application object runs the rest on its thread, where the dialogs and the
        // screen are made.
        QMetaObject::invokeMethod(app, [ok, gravacao, erro, &_Conexao, &_Clock, _Fechou, _Caminho] {
            CommonDialogs::HideStatus();
            if (!ok) {
                AddDebug(QStringLiteral("Reprodução - gravação ilegível: ") + _Caminho + QStringLiteral(" - ") + *erro);
                CommonDialogs::Information(QStringLiteral("Falha"),
                                           Traduz(QStringLiteral("gravacaoIlegivel")) + QLatin1Char(' ') + *erro);
                // The screen never opens in this case, so _Fechou runs here.
                if (_Fechou)
                    _Fechou();
                return;
            }
            auto tela = std::make_unique<ReplayScreen>(std::move(*gravacao), _Conexao, _Clock);
            // The screen's result is ignored; _Fechou runs whenever the screen closes.
            ScreenHost::Instance().Open(std::move(tela), [_Fechou](int) {
                if (_Fechou)
                    _Fechou();
            });
        });
    }).detach();
}

ReplayScanner &ReplayScreen::Player()
{
    return FReplay->Scanner();
}

void ReplayScreen::AbreVisor(TVisor _Visor)
{
    // A second viewer is refused while one is open, and a finished screen opens none.
    if (FManager || Finished())
        return;
    auto manager = std::make_unique<TClassParamManager>(FReplay->Sessao());
    // Viewers look up state texts in the recording's own map; an unknown ID gives null.
    manager->FBuscaStatus = [this](quint16 _Id) -> const TClassStatus_Parametros * {
        const auto it = FStatus.find(_Id);
        return it == FStatus.end() ? nullptr : &it->second;
    };
    int n = 0;
    for (const RecordingHeader::Parameter &p : FGravacao->Parametros()) {
        // Only what was read: a recording of one page of a long list holds that page's values.
        const auto lido = FLidos.find(p.id);
        // A parameter never read is skipped by every viewer; a non-numeric one is taken only by
        // the list.
        if (lido == FLidos.end() || (_Visor != vsLista && !TClassParamBase::IsNumeric(lido->second)))
            continue;
        // The chart stops after kMaxGraficos numeric parameters, counted in the header's order.
        if (_Visor == vsGrafico && n == TfrmGraficoOrva6::kMaxGraficos)
            break;
        // Only the gauges and the chart receive the limits, through CreateVG.
        if (_Visor == vsLista)
            manager->AddParam(TClassParamContinuo(p.id, p.titulo, p.unidade));
        else
            manager->AddParam(
                TClassParamContinuo::CreateVG(p.id, p.titulo, p.unidade, p.limInferior, p.limSuperior));
        ++n;
    }
    // There is nothing to show, so FManager stays null and another viewer can still be tried.
    if (n == 0) {
        CommonDialogs::Information(QStringLiteral("Atencao"), QStringLiteral("gravacaoSemParametros"));
        return;
    }
    // Events are assigned before the manager goes to a viewer; VisorFechou and the destructor
    // release them with FreeEvents.
    manager->AssignEvents();
    FManager = std::move(manager);
    // The close callback may run after this screen is gone, so it checks through a QPointer first.
    QPointer<ReplayScreen> eu(this);
    const auto fechou = [eu] {
        if (eu)
            eu->VisorFechou();
    };
    ScreenBase *visor = nullptr;
    if (_Visor == vsLista) {
        auto tela = std::make_unique<TfrmContinuoOrva6>(FConexao, FMenuReplay, FClock);
        tela->FComIA = false;
        tela->Prepare(*FManager);
        visor = ScreenHost::Instance().Open(std::move(tela), [fechou](int) { fechou(); });
    } else if (_Visor == vsMostradores) {
        visor = TfrmVisualGraphOrva6::Abre(*FManager, FClock, nullptr, fechou);
    } else {
        visor = TfrmGraficoOrva6::Abre(*FManager, FClock, nullptr, fechou);
    }
    // Being a QPointer, FVisor turns null by itself if the viewer is deleted.
    FVisor = visor;
    // A viewer that has already finished while opening gets no footer or controls.
    if (FVisor && !FVisor->Finished()) {
        FVisor->SetFooter(Footer());
        // The controls on the viewer still drive this screen's player.
        ReplayControls::Instala(*FVisor, *this);
    }
}

void ReplayScreen::VisorFechou()
{
    // Events are freed before the reset, in the same order as in the destructor.
    FVisor = nullptr;
    if (FManager)
        FManager->FreeEvents();
    FManager.reset();
    // Focus comes back here only while this screen is still open, so its keys work again.
    if (!Finished()) {
        activateWindow();
        setFocus();
    }
}

void ReplayScreen::AlternaPausa()
{
    if (Player().Pausado())
        Player().Continua();
    else
        Player().Pausa();
}

void ReplayScreen::MudaVelocidade(int _Passo)
{
    // Finds the first listed speed not below the current one, then steps from it. For example, at
    // 3 the loop stops at 4 (index 4); +1 then gives 8 and -1 gives 2. A speed above 32 counts as
    // 32.
    const double atual = Player().Velocidade();
    int i = 0;
    while (i + 1 < int(kVelocidades.size()) && kVelocidades[i] < atual)
        ++i;
    i = qBound(0, i + _Passo, int(kVelocidades.size()) - 1);
    Player().SetVelocidade(kVelocidades[i]);
}

void ReplayScreen::Reinicia()
{
    Player().Posiciona(0);
}

void ReplayScreen::Choose()
{
    AbreVisor(TVisor(FCursor));
}

void ReplayScreen::MoveHighlight(int _Delta)
{
    // Adding kQtdVisores keeps the sum non-negative for a step of -1, so Left from 0 wraps to 2.
    FCursor = (FCursor + _Delta + kQtdVisores) % kQtdVisores;
    MostraCursor();
}

void ReplayScreen::FillTexts()
{
    SetTitle(TraduzUpper(QStringLiteral("reproducao")));
    const RecordingHeader &h = FGravacao->Header();
    // simplified() drops the stray space when the maker or the model is empty.
    const QString veiculo = QStringList{h.fabricante, h.modelo}.join(QLatin1Char(' ')).simplified();
    // The viewers reuse this footer, copied in AbreVisor.
    SetFooter(QStringList{veiculo, h.sistema}.join(QStringLiteral(" - ")));
    const QString inicio =
        QDateTime::fromMSecsSinceEpoch(h.inicioWallMs).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    QStringList linhas{veiculo.isEmpty() ? Traduz(QStringLiteral("reproducaoSemVeiculo")) : veiculo};
    if (!h.sistema.isEmpty())
        linhas << h.sistema;
    linhas << Traduz(QStringLiteral("reproducaoInicio")) + QLatin1Char(' ') + inicio;
    linhas << Traduz(QStringLiteral("reproducaoDuracao")) + QLatin1Char(' ') + RecordingsScreen::TextoDuracao(FReplay->Scanner().DuracaoMs());
    // Counts the parameters that have values, not every parameter in the header.
    linhas << Traduz(QStringLiteral("parametros")) + QStringLiteral(": ") + QString::number(FLidos.size());
    FInfo->setText(linhas.join(QLatin1Char('\n')));
    for (int i = 0; i < kQtdVisores; ++i)
        FBotoes[i]->setText(TraduzUpper(QString::fromLatin1(kChavesVisores[i])));
}

void ReplayScreen::MostraCursor()
{
    const CategoryLook &l = Look();
    // The highlighted button is filled with the accent and the others are transparent; every
    // button gets the accent border.
    for (int i = 0; i < kQtdVisores; ++i) {
        const bool on = i == FCursor;
        FBotoes[i]->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3px solid %4;"
                                                 " border-radius: %5px; font-size: %6px; font-weight: bold; }")
                                      .arg(on ? l.accentText.name() : l.text.name(),
                                           on ? l.accent.name() : QStringLiteral("transparent"))
                                      .arg(U(3))
                                      .arg(l.accent.name())
                                      .arg(U(12))
                                      .arg(U(26)));
    }
}

void ReplayScreen::LookChanged()
{
    // Guards against a call made before the constructor has created the widgets.
    if (!FInfo)
        return;
    FInfo->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(26)));
    MostraCursor();
}
