#include "TfrmAtualizacoesOrva6.h"

#include "CommonDialogs.h"
#include "ShellOpen.h"
#include "TClassDictionaryManager.h"
#include "TClassSystemDebug.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAtualizacoesOrva6::TfrmAtualizacoesOrva6(QString _StoreUrl, QWidget *_Parent)
    : ScreenBase(_Parent), FStoreUrl(std::move(_StoreUrl))
{
    FOpenUrl = [](const QString &_Url) { return ShellOpen::Open(_Url); };
    SetTitle(TraduzUpper(QStringLiteral("atualizacoes")));
    UpdateFooter();

    auto *lay = new QHBoxLayout(Content());
    lay->setContentsMargins(U(40), U(32), U(40), U(32));
    lay->setSpacing(U(32));

    auto *tabs = new QVBoxLayout;
    FRetKestStore = new QPushButton(TraduzUpper(QStringLiteral("keststore")), Content());
    FRetKestStore->setObjectName(QStringLiteral("retKestStore"));
    FRetKestStore->setFocusPolicy(Qt::NoFocus);
    FRetKestStore->setMinimumSize(U(300), U(72));
    FRetKestStore->setStyleSheet(Look().ButtonStyle(true, U(14), U(22)));
    tabs->addWidget(FRetKestStore);
    tabs->addStretch(1);
    lay->addLayout(tabs);

    FLayKestStore = new QWidget(Content());
    FLayKestStore->setObjectName(QStringLiteral("layKestStore"));
    auto *panel = new QVBoxLayout(FLayKestStore);
    panel->setSpacing(U(32));
    FLblTextoKestStore = new QLabel(Traduz(QStringLiteral("textoKestStore1")) + QStringLiteral("\r\n\r\n")
                                        + Traduz(QStringLiteral("textoKestStore2")),
                                    FLayKestStore);
    FLblTextoKestStore->setWordWrap(true);
    FLblTextoKestStore->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Look().text.name()).arg(U(24)));
    FBtnKestStore = new QPushButton(TraduzUpper(QStringLiteral("btnOpenKestStore")), FLayKestStore);
    FBtnKestStore->setObjectName(QStringLiteral("imgBtn1"));
    FBtnKestStore->setFocusPolicy(Qt::NoFocus);
    FBtnKestStore->setMinimumSize(U(420), U(96));
    FBtnKestStore->setStyleSheet(Look().ButtonStyle(true, U(20), U(26)));
    connect(FBtnKestStore, &QPushButton::clicked, this, [this] { acnOpenKestStore(); });
    panel->addWidget(FLblTextoKestStore);
    panel->addWidget(FBtnKestStore, 0, Qt::AlignLeft);
    panel->addStretch(1);
    lay->addWidget(FLayKestStore, 1);
    FLayKestStore->hide();
}

void TfrmAtualizacoesOrva6::Prepare()
{
    FLayKestStore->show();
}

QString TfrmAtualizacoesOrva6::PanelText() const
{
    return FLblTextoKestStore->text();
}

void TfrmAtualizacoesOrva6::acnOpenKestStore()
{
    if (FOpenUrl && FOpenUrl(FStoreUrl))
        return;
    AddDebug(QStringLiteral("Falha ao abrir endereço: ") + FStoreUrl);
    // Without a browser the technician can still type the address elsewhere.
    CommonDialogs::Information(QStringLiteral("Atencao"),
                               Traduz(QStringLiteral("navegadorNaoAbriu")) + QLatin1Char(' ') + FStoreUrl);
}

void TfrmAtualizacoesOrva6::acnBack()
{
    AddDebug(QStringLiteral("acnBackExecute"));
    CommonDialogs::HideStatus();
    Finish(1);
}
