#include "TClassTrocaHomologacao.h"

#include "ConfLocal.h"
#include "TClassSystemDebug.h"

#include <QCryptographicHash>

namespace {

// SHA-256 of the access code (nine characters: four lower-case letters, "@", four digits).
// Only the digest is in the program, so the code cannot be read out of the executable.
const QByteArray kDigestCodigo =
    QByteArray::fromHex("dc10fe4f7af7d2b83bcddcc14d86955b836a8ee8a13f358b1752cb8078d124e2");

// Compares every byte whatever the first difference.
bool IguaisTempoConstante(const QByteArray &_A, const QByteArray &_B)
{
    if (_A.size() != _B.size())
        return false;
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < _A.size(); ++i)
        diferenca |= static_cast<unsigned char>(_A[i] ^ _B[i]);
    return diferenca == 0;
}

} // namespace

TClassTrocaHomologacao::TClassTrocaHomologacao(bool _Homologacao) : FHomologacao(_Homologacao)
{
}

bool TClassTrocaHomologacao::LogoClicado()
{
    if (FCountLogoClicked < CliquesParaPedir)
        ++FCountLogoClicked;
    return FCountLogoClicked >= CliquesParaPedir;
}

QString TClassTrocaHomologacao::ChaveMensagemPrompt() const
{
    return FHomologacao ? QStringLiteral("alterarProducao") : QStringLiteral("alterarHomolog");
}

bool TClassTrocaHomologacao::CodigoCorreto(const QString &_Texto)
{
    if (_Texto.size() > TamanhoMaximoSenha)
        return false;
    return IguaisTempoConstante(QCryptographicHash::hash(_Texto.toUtf8(), QCryptographicHash::Sha256), kDigestCodigo);
}

bool TClassTrocaHomologacao::RespostaPrompt(bool _Confirmado, const QString &_Texto)
{
    FCountLogoClicked = 0;
    if (!_Confirmado)
        return false;
    if (!CodigoCorreto(_Texto)) {
        AddDebug(QStringLiteral("Troca de servidor - código recusado"));
        return false;
    }
    // Without a store nothing would change: the screen must not announce a change.
    if (!ConfLocal())
        return false;
    const bool novo = !FHomologacao;
    ConfLocalAddBoolean(ConfLocalNomes::AppConfig, ConfLocalNomes::Homolog, novo);
    AddDebug(QStringLiteral("Troca de servidor - HOMOLOG alterado para ")
             + (novo ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    return true;
}
