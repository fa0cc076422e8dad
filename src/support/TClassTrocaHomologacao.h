#pragma once

#include <QString>

// The hidden switch between the production and the homologation (test) server folders on
// the main screen: clicks on the maker's logo, then an access code. The screen shows the
// prompt and the messages; this class decides when, with which dictionary keys, checks the
// code and writes "HOMOLOG". Neither the code nor any typed text is ever logged.
class TClassTrocaHomologacao
{
public:
    static constexpr int CliquesParaPedir = 5;
    static constexpr int TamanhoMaximoSenha = 10;

    // _Homologacao: the switch as read at start-up.
    explicit TClassTrocaHomologacao(bool _Homologacao);

    // One click on the logo. True when the prompt must open: the fifth and every further
    // click until the prompt is answered.
    bool LogoClicado();
    int CountLogoClicked() const { return FCountLogoClicked; }

    // Dictionary keys of the prompt: title, then text by the current switch.
    static QString ChaveTituloPrompt() { return QStringLiteral("atencao"); }
    QString ChaveMensagemPrompt() const;
    // Dictionary key of the message shown after a change; closing it ends the program.
    static QString ChaveSistemaAlterado() { return QStringLiteral("sistemaAlterado"); }

    // The prompt was answered, confirmed or not; the count starts again. When confirmed with
    // the access code, "HOMOLOG" of the local configuration becomes the opposite of the
    // switch and the result is true. The running program keeps its switch: the new value
    // applies from the next start (the exit sequence saves the store).
    bool RespostaPrompt(bool _Confirmado, const QString &_Texto);

    static bool CodigoCorreto(const QString &_Texto);

private:
    bool FHomologacao;
    quint16 FCountLogoClicked = 0;
};
