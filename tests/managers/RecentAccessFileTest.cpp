// The scanner's list of recent accesses as the recently accessed screen reads it.

#include "QtPrinters.h"
#include "TClassJsonUltAcessado.h"

#include <gtest/gtest.h>

namespace {

// The file around `text`: an 8-byte header, the text laid out as the scanner does, a zero byte
// and whatever follows it.
QByteArray arquivo(const QByteArray &text)
{
    // Every comma, including those inside strings, gets a newline and a tab after it; the reader
    // must still give back the third record's "a, " without them.
    QByteArray corpo = text;
    corpo.replace(",", ",\n\t");
    // The reader has to stop at the zero byte, since the bytes after it are not JSON.
    return QByteArray("\x10\x00\x00\x00\x01\x00\x01\x00", 8) + corpo + QByteArray("\0garbage", 8);
}

TEST(RecentAccessFile, RecordsInFileOrderWithTheirFaultsAndAiData)
{
    QString erro;
    // Descriptions carry unescaped double quotes, which plain JSON cannot hold; the reader accepts
    // them.
    const auto lista = TClassJsonUltAcessado::LerArquivo(
        arquivo(R"j([{"str_data":"12/06/2025 10:21:05","str_montadora":"TARVEN","str_grupo_modelo":"LUMA",)j"
                R"j("str_modelo":"LUMA 1.6","str_sistema":"MOTRONIX","str_ano":"(15~22)","sistema_id":101,)j"
                R"j("modelo_id":66638,"categoria":0,"lista_dtc":[{"codigo":"P0300","descricao":"Falha "A" no cilindro",)j"
                R"j("status":"Presente"}],"sagEN":{"lista_pids":[{"pid":268,"valor_min":700.5,"valor_max":950,)j"
                R"j("formatacao":17,"classificacao":2}]}},)j"
                R"j({"str_data":"x","str_montadora":"BRONTAR","sistema_id":201,"modelo_id":4101,"categoria":1},)j"
                R"j({"str_montadora":"MIRELDA","lista_dtc":[{"codigo":"B1","descricao":"a, "b"","status":"M"}]}])j"),
        erro);
    ASSERT_TRUE(lista) << erro.toStdString();
    ASSERT_EQ(lista->size(), 3u);
    const TClassJsonUltAcessado &a = (*lista)[0];
    EXPECT_EQ(a.FStrMontadora, "TARVEN");
    EXPECT_EQ(a.FStrAno, "(15~22)");
    EXPECT_EQ(a.FSistemaId, 101);
    // Only the low 16 bits are compared: 66638 is 65536 + 1102.
    EXPECT_EQ(a.FModeloId & 0xFFFF, 1102);
    ASSERT_EQ(a.FListaDtc.size(), 1u);
    // Quotes inside a description become single quotes.
    EXPECT_EQ(a.FListaDtc[0].FDescricao, "Falha 'A' no cilindro");
    EXPECT_EQ(a.FListaDtc[0].FStatus, "Presente");
    ASSERT_EQ(a.FSagen.FListaPids.size(), 1u);
    EXPECT_EQ(a.FSagen.FListaPids[0].FValor_min, 700.5);
    EXPECT_EQ(a.FSagen.FListaPids[0].FClassificacao, 2);
    // The second record leaves out most fields and is still read.
    EXPECT_EQ((*lista)[1].FStrMontadora, "BRONTAR");
    EXPECT_EQ((*lista)[1].FCategoria, 1);
    // The comma and the inner quotes both come through in the third record's description, the
    // quotes as single quotes.
    EXPECT_EQ((*lista)[2].FListaDtc.at(0).FDescricao, "a, 'b'");
}

TEST(RecentAccessFile, WhatIsNoListOfRecords)
{
    // An empty array is a valid list with no records; a lone object or a truncated array is not a
    // list; type errors name the field, with "item" for an array element that is not an object.
    const struct
    {
        const char *name;
        QByteArray text;
        const char *error;
    } cases[] = {
        {"empty array", "[]", nullptr},
        {"an object", R"({"str_data":"x"})", "Json inválido - não foi possível obter itens dos ultimos acessados"},
        {"cut short", R"([{"str_data":"x")", "Json inválido - não foi possível obter itens dos ultimos acessados"},
        {"a number among the records", R"([{"str_data":"x"},5])",
         "Exceção ao ler Json dos últimos acessados: valor de tipo errado em \"item\""},
        {"a text for the system", R"([{"sistema_id":"101"}])",
         "Exceção ao ler Json dos últimos acessados: valor de tipo errado em \"sistema_id\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString erro;
        const auto lista = TClassJsonUltAcessado::LerArquivo(arquivo(c.text), erro);
        // A null error means the case must succeed with an empty list.
        if (c.error) {
            EXPECT_FALSE(lista);
            EXPECT_EQ(erro, QString::fromUtf8(c.error));
        } else {
            ASSERT_TRUE(lista) << erro.toStdString();
            EXPECT_TRUE(lista->empty());
        }
    }
}

} // namespace
