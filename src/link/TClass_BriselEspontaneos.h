#pragma once

#include "FrameDataReader.h"
#include "HexaString.h"
#include "TEstadoSessaoBrisel.h"
#include "TTypeListaFrame.h"

#include <functional>
#include <map>

class TClass_Brisel;
class TClass_BriselNucleo;
class TClass_BriselSagen;

// The frames the scanner sends on its own: acknowledged when the vocabulary says so, checked
// for the data their fields need, then handed to the handler of their command byte, which
// changes the session state and raises the facade's events.
class TClass_BriselEspontaneos
{
public:
    TClass_BriselEspontaneos(TClass_BriselNucleo &_nucleo, TEstadoSessaoBrisel &_estado, TClass_BriselSagen &_sagen,
                             TClass_Brisel &_eventos);

    // Takes the first frame of the list. False: a frame nobody knows, the dispatch stops.
    bool Trata();

private:
    struct Frame
    {
        const TTypeFrameBrisel &frame;
        quint8 cmd;
        const QByteArray &data;
        const FrameDataReader &d;
        HexaString HexData() const { return HexaFromBytes(data); }
    };
    using Handler = std::function<void(const Frame &)>;

    void Registra(std::initializer_list<quint8> _codigos, const Handler &_handler);
    void MontaTabela();
    void TrataAck(const HexaString &_dados);

    TClass_BriselNucleo &FNucleo;
    TEstadoSessaoBrisel &FEstado;
    TClass_BriselSagen &FSagen;
    TClass_Brisel &FEventos;
    std::map<quint8, Handler> FTabela;
};
