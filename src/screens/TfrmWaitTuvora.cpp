/*
 * Waits for the assistant's explanation of one fault. Prepare sets the fault index, and the first
 * show starts the request. Solicita builds the request key, asks AiService for a token, then opens
 * the explanation URL asynchronously. Both callbacks land in Completou. A valid answer opens
 * TfrmDtcTuvoraOrva6 and closes this screen when that one closes. An invalid answer stops the
 * animation and shows a notice. Meanwhile tmrProgress steps a pill across a track.
 */
#include "TfrmWaitTuvora.h"

#include "AiService.h"
#include "AppError.h"
#include "DialogService.h"
#include "ScreenHost.h"
#include "TClassConnectionManager.h"
#include "TClassDictionaryManager.h"
#include "TClassMenu.h"
#include "TClassSystemDebug.h"
#include "TClass_Brisel.h"
#include "TClass_RestLib.h"
#include "TfrmDtcTuvoraOrva6.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TfrmWaitTuvora::TfrmWaitTuvora(AiService &_Ai, TClassConnectionManager &_Conexao, int _Idioma, QWidget *_Parent)
    : ScreenBase(_Parent), FAi(_Ai), FConexao(_Conexao), FIdioma(_Idioma)
{
    UpdateFooter();
    UpdateClock(QString());
    SetTitle(TraduzUpper(QStringLiteral("aplicationName")));
    setWindowTitle(Title());

    auto *layout = new QVBoxLayout(Content());
    layout->setContentsMargins(U(120), U(40), U(120), U(30));
    layout->setSpacing(U(18));
    layout->addStretch(1);

    FAnalisando = new QLabel(Traduz(QStringLiteral("strEstamosAnalisando")), Content());
    FAnalisando->setObjectName(QStringLiteral("lblEstamosAnalisando"));
    FAnalisando->setAlignment(Qt::AlignCenter);
    FAnalisando->setWordWrap(true);
    layout->addWidget(FAnalisando);
    FAguarde = new QLabel(Traduz(QStringLiteral("strPorFavorAguarde")), Content());
    FAguarde->setObjectName(QStringLiteral("lblPorFavorAguarde"));
    FAguarde->setAlignment(Qt::AlignCenter);
    layout->addWidget(FAguarde);

    // The track fits five 80-unit pill positions plus 4 units of padding on each side: 5 × 80 + 8
    // = 408.
    FTrilho = new QFrame(Content());
    FTrilho->setObjectName(QStringLiteral("retProgress"));
    FTrilho->setFixedSize(U(5 * 80 + 8), U(28));
    FPilula = new QFrame(FTrilho);
    FPilula->setObjectName(QStringLiteral("retPill"));
    FPilula->setGeometry(U(4), U(4), U(80), U(20));
    layout->addWidget(FTrilho, 0, Qt::AlignHCenter);

    FAviso = new QFrame(Content());
    FAviso->setObjectName(QStringLiteral("retAtencao"));
    auto *aviso = new QVBoxLayout(FAviso);
    aviso->setContentsMargins(U(20), U(12), U(20), U(12));
    FAtencao = new QLabel(TraduzUpper(QStringLiteral("atencao")), FAviso);
    FAtencao->setObjectName(QStringLiteral("lblAtencao"));
    FMsgAtencao = new QLabel(Traduz(QStringLiteral("strMsgAtencaoSmart1")) + QLatin1Char('\n')
                                 + Traduz(QStringLiteral("strMsgAtencaoSmart2")),
                             FAviso);
    FMsgAtencao->setObjectName(QStringLiteral("lblMsgAtencao"));
    FMsgAtencao->setWordWrap(true);
    aviso->addWidget(FAtencao);
    aviso->addWidget(FMsgAtencao);
    layout->addWidget(FAviso);
    layout->addStretch(1);

    // tmrProgress starts only on the first show, not here.
    tmrProgress.setInterval(kIntervaloAnimacao);
    connect(&tmrProgress, &QTimer::timeout, this, [this] { tmrProgressTimer(); });
    LookChanged();
}

// Only stores the index; the request itself waits for showEvent.
void TfrmWaitTuvora::Prepare(int _FaultIndex)
{
    FFaultIndex = _FaultIndex;
}

bool TfrmWaitTuvora::RespostaValida(int _Status, const QString &_Texto)
{
    // Example: status 404 fails, and status 200 whose text contains "[98]" also fails.
    return _Status == 200 && !_Texto.contains(QLatin1String("[98]"));
}

QString TfrmWaitTuvora::ChaveRequisicao() const
{
    // An index with no fault gives an empty key, which Solicita treats as a failure.
    const TClassFalhaDTB *f = FConexao.GetFalhaDTBByIndex(FFaultIndex);
    if (!f)
        return {};
    // The serial number, system and model fall back to 0 when there is no link, the link throws,
    // or no menu selection exists. The key is still built in that case.
    quint32 serie = 0;
    if (TClass_Brisel *b = FConexao.GetBrisel()) {
        try {
            serie = b->GetNrSerie();
        } catch (const std::exception &e) {
            AddDebug(QStringLiteral("Tuvora, número de série: ") + AppError::Texto(e));
        }
    }
    quint32 sistema = 0;
    quint32 modelo = 0;
    if (TClassMenu *menu = MenuModel()) {
        if (const TClassAssocSistema *s = menu->SistemaSelecionado())
            sistema = s->FID;
        if (const TClassModelo *m = menu->ModeloSelecionado())
            modelo = m->FID;
    }
    return AiService::ChaveFalha(FIdioma, serie, sistema, modelo, f->FTituloID, f->FFalhaPC);
}

void TfrmWaitTuvora::showEvent(QShowEvent *_Event)
{
    ScreenBase::showEvent(_Event);
    // A later re-show neither restarts the animation nor sends a second request.
    if (FIniciado)
        return;
    FIniciado = true;
    tmrProgress.start();
    QPointer<TfrmWaitTuvora> eu(this);
    // Deferred to the event loop so the request starts after the show completes. The QPointer
    // drops the call if the screen is gone or finished.
    QTimer::singleShot(0, this, [eu] {
        if (eu && !eu->Finished())
            eu->Solicita();
    });
}

void TfrmWaitTuvora::Solicita()
{
    const QString chave = ChaveRequisicao();
    // A missing key skips the token and goes straight to Completou with an empty response.
    if (chave.isEmpty()) {
        AddDebug(QStringLiteral("Tuvora: sem chave ou sem token"));
        Completou({});
        return;
    }
    // The login, when one is needed, runs off the UI thread like the request itself.
    FAguardando = true;
    FAi.PedeToken(this, [this, chave](const QString &_Token) {
        // The screen may have finished while the token was fetched, for example through Back.
        if (Finished())
            return;
        if (_Token.isEmpty()) {
            AddDebug(QStringLiteral("Tuvora: sem chave ou sem token"));
            Completou({});
            return;
        }
        AddDebug(QStringLiteral("Tuvora: ") + FAi.UrlExplicacao(chave));
        // The response callback is bound to this screen as its context.
        FAi.Rest().OpenRestUrlAsync(
            FAi.UrlExplicacao(chave), _Token, [this](const TRestAsyncResponse &_R) { Completou(_R); }, this);
    });
}

void TfrmWaitTuvora::Completou(const TRestAsyncResponse &_Resposta)
{
    // Cleared before the Finished check, so a late answer still leaves the screen not waiting.
    FAguardando = false;
    if (Finished())
        return;
    // Stored even when invalid, so ResultApi always holds the last answer.
    FResultApi = _Resposta.Content;
    if (!RespostaValida(_Resposta.StatusCode, _Resposta.Content)) {
        AddDebug(QStringLiteral("Tuvora: falha na consulta, status ") + QString::number(_Resposta.StatusCode)
                 + (_Resposta.Erro.isEmpty() ? QString() : QStringLiteral(" - ") + _Resposta.Erro));
        // On failure the screen stays open behind the notice, and the technician leaves through
        // Back.
        tmrProgress.stop();
        Dialogs().Information(QStringLiteral("Informacao"), QStringLiteral("strFalhaConsultaTuvora"));
        return;
    }
    tmrProgress.stop();
    auto resultado = std::make_unique<TfrmDtcTuvoraOrva6>(FConexao);
    resultado->Prepare(FFaultIndex, FResultApi);
    QPointer<TfrmWaitTuvora> eu(this);
    // When the result screen closes with any code, this one closes with 1, unless it has already
    // finished.
    ScreenHost::Instance().Open(std::move(resultado), [eu](int) {
        if (eu && !eu->Finished())
            eu->Finish(1);
    });
}

void TfrmWaitTuvora::tmrProgressTimer()
{
    // Cycles through positions 0 to 4. At step 4 the pill sits at 80 × 4 + 4 = 324 units, ending
    // at 404 inside the 408-unit track.
    FStepProgress = (FStepProgress + 1) % kPosicoes;
    FPilula->move(FPilula->width() * FStepProgress + U(4), FPilula->y());
}

void TfrmWaitTuvora::Back()
{
    // Back works even while the request is pending; Completou and the token callback then find the
    // screen finished.
    tmrProgress.stop();
    Dialogs().HideStatus();
    Finish(1);
}

// Colours come from the category look, except for the warning box, which uses fixed colours.
void TfrmWaitTuvora::LookChanged()
{
    const CategoryLook &l = Look();
    FAnalisando->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; font-weight: bold;").arg(l.text.name()).arg(U(34)));
    FAguarde->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(l.detailText.name()).arg(U(24)));
    FTrilho->setStyleSheet(QStringLiteral("QFrame#retProgress { background: %1; border-radius: %2px; }")
                               .arg(l.plainButton.name())
                               .arg(U(14)));
    FPilula->setStyleSheet(QStringLiteral("QFrame#retPill { background: %1; border-radius: %2px; }")
                               .arg(l.accent.name())
                               .arg(U(10)));
    FAviso->setStyleSheet(QStringLiteral("QFrame#retAtencao { background: #FFF8E1; border: 2px solid #F7C600;"
                                         " border-radius: %1px; }")
                              .arg(U(10)));
    FAtencao->setStyleSheet(QStringLiteral("color: #B45309; font-size: %1px; font-weight: bold; background: transparent;")
                                .arg(U(24)));
    FMsgAtencao->setStyleSheet(
        QStringLiteral("color: %1; font-size: %2px; background: transparent;").arg(l.text.name()).arg(U(20)));
}
