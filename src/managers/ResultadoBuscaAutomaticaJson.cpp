/*
 * Reads the scanner's record of its last automatic search into a TClassResultadoBuscaAutomatica.
 * TClassJsonUltAcessado::TextoJson takes out the JSON text, which is decoded as Latin-1 and
 * re-encoded as UTF-8 for Qt's parser. The top-level fields and each entry of SISTEMAS_COMUNI are
 * then copied through the setters. A missing or null member gives empty text or zero. A member of
 * the wrong type throws, and Ler turns that into TLeitura::Erro and resets _Resultado, so a
 * half-filled result is never returned.
 */
#include "ResultadoBuscaAutomaticaJson.h"

#include "TClassJsonUltAcessado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

namespace {

// Throws instead of returning so that a type mismatch found anywhere in the reading unwinds to the
// single catch in Ler.
[[noreturn]] void TipoErrado(const QString &_Chave)
{
    throw std::runtime_error(QStringLiteral("valor de tipo errado em \"%1\"").arg(_Chave).toStdString());
}

// The member named _Chave in any letter case; undefined when absent.
QJsonValue Membro(const QJsonObject &_O, const QString &_Chave)
{
    // Walks every member in the object's iteration order and returns the first whose key matches
    // without regard to case; if an object holds the same name in two cases, only the first
    // reached is read.
    for (auto it = _O.begin(); it != _O.end(); ++it)
        if (it.key().compare(_Chave, Qt::CaseInsensitive) == 0)
            return it.value();
    return QJsonValue(QJsonValue::Undefined);
}

QString Texto(const QJsonObject &_O, const QString &_Chave)
{
    const QJsonValue v = Membro(_O, _Chave);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        TipoErrado(_Chave);
    return v.toString();
}

qint32 Inteiro(const QJsonObject &_O, const QString &_Chave)
{
    const QJsonValue v = Membro(_O, _Chave);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        TipoErrado(_Chave);
    const double d = v.toDouble();
    // JSON numbers arrive as doubles, and a value outside qint32 is rejected as a wrong type
    // rather than cast. An in-range fraction is truncated toward zero, so 3.9 gives 3.
    if (d < -2147483648.0 || d > 2147483647.0)
        TipoErrado(_Chave);
    return qint32(d);
}

} // namespace

ResultadoBuscaAutomaticaJson::TLeitura ResultadoBuscaAutomaticaJson::Ler(const QByteArray &_Arquivo,
                                                                         TClassResultadoBuscaAutomatica &_Resultado,
                                                                         QString &_Erro)
{
    _Erro.clear();
    // Reset before any work so that every return, including a parse error, leaves nothing from an
    // earlier call.
    _Resultado = TClassResultadoBuscaAutomatica();
    // The scanner's texts are ISO 8859-1.
    const QByteArray texto = QString::fromLatin1(TClassJsonUltAcessado::TextoJson(_Arquivo)).toUtf8();
    QJsonParseError erroJson;
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &erroJson);
    const auto excecao = [&](const QString &_Msg) {
        _Erro = QStringLiteral("Exceção ao ler Json dos últimos acessados: ") + _Msg;
        return TLeitura::Erro;
    };
    if (erroJson.error != QJsonParseError::NoError)
        return excecao(erroJson.errorString());
    // Valid JSON that is an array or a scalar is not an error, only nothing to read.
    if (!doc.isObject())
        return TLeitura::Vazio;
    try {
        const QJsonObject o = doc.object();
        _Resultado.SetSTR_GRUPO_MODELO(Texto(o, QStringLiteral("STR_GRUPO_MODELO")));
        _Resultado.SetSTR_MONTADORA(Texto(o, QStringLiteral("STR_MONTADORA")));
        _Resultado.SetSTR_MODELO(Texto(o, QStringLiteral("STR_MODELO")));
        _Resultado.SetCATEGORIA(Inteiro(o, QStringLiteral("CATEGORIA")));
        _Resultado.SetMODELO_ID(Inteiro(o, QStringLiteral("MODELO_ID")));
        _Resultado.SetSTR_DATA(Texto(o, QStringLiteral("STR_DATA")));
        const QJsonValue sistemas = Membro(o, QStringLiteral("SISTEMAS_COMUNI"));
        // An absent or null SISTEMAS_COMUNI turns into an empty array below and ends as Vazio; any
        // other non-array type is an error.
        if (!sistemas.isUndefined() && !sistemas.isNull() && !sistemas.isArray())
            TipoErrado(QStringLiteral("SISTEMAS_COMUNI"));
        for (const QJsonValue v : sistemas.toArray()) {
            if (!v.isObject())
                TipoErrado(QStringLiteral("SISTEMAS_COMUNI"));
            const QJsonObject s = v.toObject();
            TClassResultadoBA_Item item;
            item.SetQTD_DTC(Inteiro(s, QStringLiteral("QTD_DTC")));
            item.SetSTR_SISTEMA(Texto(s, QStringLiteral("STR_SISTEMA")));
            item.SetSISTEMA_ID(Inteiro(s, QStringLiteral("SISTEMA_ID")));
            item.SetSTR_ANO(Texto(s, QStringLiteral("STR_ANO")));
            _Resultado.FSISTEMAS_COMUNI.push_back(item);
        }
    } catch (const std::exception &e) {
        _Resultado = TClassResultadoBuscaAutomatica();
        return excecao(QString::fromUtf8(e.what()));
    }
    // An object read without error but with no communicating systems reports Vazio, even though
    // the header fields of _Resultado were filled.
    return _Resultado.FSISTEMAS_COMUNI.empty() ? TLeitura::Vazio : TLeitura::Ok;
}
