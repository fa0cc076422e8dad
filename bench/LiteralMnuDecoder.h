#pragma once

#include "HexaString.h"
#include "TMnuTipo.h"

#include <QString>

#include <vector>

// The bulk tables decoded as first written: every record turned into hex text, every field
// cut out of it and read with the HexaString helpers, texts trimmed afterwards. No tree, no
// index: only the decoding, the yardstick for the loader's straight-from-bytes reading.
class LiteralMnuDecoder
{
public:
    // One file of the bulk load and the table it holds.
    struct Arquivo
    {
        QString caminho;
        TMnuTipo tipo;
        int tamanhoRegistro;
    };

    // Types 0 to 2.
    struct No
    {
        quint32 regAnterior = 0;
        quint32 regPosterior = 0;
        QString nome;
        quint16 id = 0;
    };

    // Type 3.
    struct Sistema
    {
        quint32 regAnterior = 0;
        quint32 id = 0;
        QString nome;
        QString sigla;
        QString faixaAno;
        quint8 modeloCF = 0;
        quint8 adaptadorID = 0;
        quint16 modeloFLX = 0;
        quint8 infoSolicitada = 0;
        quint8 qtdDtcBuscaAutom = 0;
        quint64 crc = 0;
    };

    // Every other bulk table: its numbers and texts in field order (no table has more).
    struct Campos
    {
        quint64 numeros[20] = {};
        double reais[2] = {};
        QString textos[4];
        int qtdNumeros = 0;
        int qtdReais = 0;
        int qtdTextos = 0;
    };

    // Decodes every file; raises nothing, a missing file decodes as empty.
    void Decodifica(const std::vector<Arquivo> &_arquivos);

    std::vector<No> FNos;
    std::vector<Sistema> FSistemas;
    std::vector<Campos> FOutros;

private:
    void decodificaRegistro(const HexaString &_r, TMnuTipo _tipo, int _tamanho);
};
