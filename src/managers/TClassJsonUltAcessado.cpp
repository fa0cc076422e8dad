/*
 * Reads the scanner's list of recently accessed vehicles and systems from the raw bytes of its
 * file. TextoJson drops the header, line feeds and tabs, cuts the text at the first zero byte and
 * repairs unescaped quotes in descriptions. LerArquivo then converts the Latin-1 text to UTF-8,
 * parses it and builds one record per array element through LerRegistro. The member readers treat
 * a missing or null key as empty or zero and throw on a value of the wrong type. LerArquivo
 * catches that throw, so the whole file yields nothing and _Erro holds a message.
 */
#include "TClassJsonUltAcessado.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <stdexcept>

namespace {

// Bytes skipped at the start of the file before the JSON text begins.
constexpr int kCabecalho = 8;

// A value of the wrong type ends the reading of the whole file.
[[noreturn]] void TipoErrado(const QString &_Chave)
{
    throw std::runtime_error(QStringLiteral("valor de tipo errado em \"%1\"").arg(_Chave).toStdString());
}

// Reads a string member: a missing or null key gives an empty string, and any other non-string
// value throws through TipoErrado.
QString Texto(const QJsonObject &_O, const QString &_Chave)
{
    const QJsonValue v = _O.value(_Chave);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        TipoErrado(_Chave);
    return v.toString();
}

// A missing or null number reads as 0; strings, booleans, arrays and objects throw.
double Numero(const QJsonObject &_O, const QString &_Chave)
{
    const QJsonValue v = _O.value(_Chave);
    if (v.isUndefined() || v.isNull())
        return 0;
    if (!v.isDouble())
        TipoErrado(_Chave);
    return v.toDouble();
}

qint64 Inteiro(const QJsonObject &_O, const QString &_Chave)
{
    // The cast truncates toward zero, so 3.9 is read as 3.
    return qint64(Numero(_O, _Chave));
}

QJsonArray Lista(const QJsonObject &_O, const QString &_Chave)
{
    const QJsonValue v = _O.value(_Chave);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        TipoErrado(_Chave);
    return v.toArray();
}

QJsonObject Objeto(const QJsonValue &_V, const QString &_Onde)
{
    if (!_V.isObject())
        TipoErrado(_Onde);
    return _V.toObject();
}

TClassJsonUltAcessado LerRegistro(const QJsonObject &_O)
{
    TClassJsonUltAcessado r;
    r.FStrData = Texto(_O, QStringLiteral("str_data"));
    r.FStrMontadora = Texto(_O, QStringLiteral("str_montadora"));
    r.FStrGrupoModelo = Texto(_O, QStringLiteral("str_grupo_modelo"));
    r.FStrModelo = Texto(_O, QStringLiteral("str_modelo"));
    r.FStrSistema = Texto(_O, QStringLiteral("str_sistema"));
    r.FStrAno = Texto(_O, QStringLiteral("str_ano"));
    r.FSistemaId = Inteiro(_O, QStringLiteral("sistema_id"));
    r.FModeloId = Inteiro(_O, QStringLiteral("modelo_id"));
    r.FCategoria = Inteiro(_O, QStringLiteral("categoria"));
    // A missing or null lista_dtc gives no faults; each element must be an object, and its three
    // text members follow the same rule that a missing key means empty.
    for (const QJsonValue d : Lista(_O, QStringLiteral("lista_dtc"))) {
        const QJsonObject o = Objeto(d, QStringLiteral("lista_dtc"));
        r.FListaDtc.push_back({Texto(o, QStringLiteral("codigo")), Texto(o, QStringLiteral("descricao")),
                               Texto(o, QStringLiteral("status"))});
    }
    // sagEN is optional: when it is absent or null, FListaPids stays empty, but a present value
    // that is not an object throws.
    const QJsonValue sagen = _O.value(QStringLiteral("sagEN"));
    if (!sagen.isUndefined() && !sagen.isNull()) {
        for (const QJsonValue p : Lista(Objeto(sagen, QStringLiteral("sagEN")), QStringLiteral("lista_pids"))) {
            const QJsonObject o = Objeto(p, QStringLiteral("lista_pids"));
            TClassJsonPid pid;
            pid.FPid = Inteiro(o, QStringLiteral("pid"));
            pid.FValor_min = Numero(o, QStringLiteral("valor_min"));
            pid.FValor_max = Numero(o, QStringLiteral("valor_max"));
            pid.FFormatacao = Inteiro(o, QStringLiteral("formatacao"));
            // The cast keeps only the low 8 bits, so 300 is stored as 44.
            pid.FClassificacao = quint8(Inteiro(o, QStringLiteral("classificacao")));
            r.FSagen.FListaPids.push_back(pid);
        }
    }
    return r;
}

// The scanner writes quotes inside a description unescaped: the value ends at the quote that
// is followed by the next key or the end of the object.
QByteArray AspasDaDescricao(QByteArray _Texto)
{
    static const QByteArray kChave = QByteArrayLiteral("\"descricao\"");
    // Skips only spaces and carriage returns, because TextoJson has already removed line feeds and
    // tabs before calling this.
    auto espacos = [&](qsizetype _i) {
        while (_i < _Texto.size() && (_Texto[_i] == ' ' || _Texto[_i] == '\r'))
            ++_i;
        return _i;
    };
    qsizetype at = 0;
    while ((at = _Texto.indexOf(kChave, at)) >= 0) {
        qsizetype i = espacos(at + kChave.size());
        // A descricao that is not followed by a colon is not a key, so the search resumes after
        // it.
        if (i >= _Texto.size() || _Texto[i] != ':') {
            at += kChave.size();
            continue;
        }
        i = espacos(i + 1);
        // A value that is not a string has nothing to repair.
        if (i >= _Texto.size() || _Texto[i] != '"') {
            at = i;
            continue;
        }
        const qsizetype inicio = i + 1;
        qsizetype fim = -1;
        // Trace for "descricao":"a "b"","status":"x": the quote before b is followed by b and the
        // one after b by a quote, so neither ends the value; the last quote is followed by a comma
        // and then a quote, so it does.
        for (qsizetype j = inicio; j < _Texto.size() && fim < 0; ++j) {
            if (_Texto[j] != '"')
                continue;
            const qsizetype k = espacos(j + 1);
            if (k >= _Texto.size() || _Texto[k] == '}')
                fim = j;
            else if (_Texto[k] == ',' && espacos(k + 1) < _Texto.size() && _Texto[espacos(k + 1)] == '"')
                fim = j;
        }
        // When no quote closes the value this way, the rest of the text is left as it is.
        if (fim < 0)
            break;
        // The inner double quotes become single quotes, so the value in the trace becomes a 'b'
        // and parses.
        for (qsizetype j = inicio; j < fim; ++j)
            if (_Texto[j] == '"')
                _Texto[j] = '\'';
        at = fim + 1;
    }
    return _Texto;
}

} // namespace

QByteArray TClassJsonUltAcessado::TextoJson(const QByteArray &_Arquivo)
{
    QByteArray texto = _Arquivo.mid(kCabecalho);
    // Removes every line feed and tab, including any inside string values.
    texto.replace('\n', QByteArray()).replace('\t', QByteArray());
    // Anything after the first zero byte is dropped.
    const qsizetype zero = texto.indexOf('\0');
    if (zero >= 0)
        texto.truncate(zero);
    return AspasDaDescricao(texto);
}

std::optional<std::vector<TClassJsonUltAcessado>> TClassJsonUltAcessado::LerArquivo(const QByteArray &_Arquivo,
                                                                                     QString &_Erro)
{
    _Erro.clear();
    // The scanner's texts are ISO 8859-1.
    const QByteArray texto = QString::fromLatin1(TextoJson(_Arquivo)).toUtf8();
    QJsonParseError erroJson;
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &erroJson);
    // Text that fails to parse also gives a document that is not an array, so it ends here too.
    if (!doc.isArray()) {
        _Erro = QStringLiteral("Json inválido - não foi possível obter itens dos ultimos acessados");
        return std::nullopt;
    }
    std::vector<TClassJsonUltAcessado> lista;
    // One bad element, such as an item that is not an object or a member of the wrong type,
    // discards the whole list.
    try {
        for (const QJsonValue v : doc.array())
            lista.push_back(LerRegistro(Objeto(v, QStringLiteral("item"))));
    } catch (const std::exception &e) {
        _Erro = QStringLiteral("Exceção ao ler Json dos últimos acessados: ") + QString::fromUtf8(e.what());
        return std::nullopt;
    }
    return lista;
}
