#pragma once

#include "EventSlot.h"
#include "HexaString.h"
#include "TClassParamContinuo.h"
#include "TClassParamSagenManager.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TClass_Brisel;

// One continuous reading of live parameters: the parameters chosen by the user, the start and
// stop of the scanner's continuous reading, and the handler that stores the values of the
// scanner's live-data frames into the parameters.
class TClassParamManager
{
public:
    // The session of the moment (none while no scanner is connected).
    using TBuscaBrisel = std::function<TClass_Brisel *()>;

    // The longest PararContinuo waits for the session to leave continuous reading.
    static constexpr qint64 kEsperaParadaMs = 10000;
    static constexpr qint64 kPausaParadaMs = 5;
    // Bytes of one live-data entry: ID (2), format (1), value (4); entries follow M (2 bytes).
    static constexpr int kBytesEntrada = 7;
    static constexpr int kBytesCabecalho = 2;

    explicit TClassParamManager(TBuscaBrisel _brisel);
    explicit TClassParamManager(TClass_Brisel &_brisel);
    ~TClassParamManager();
    TClassParamManager(const TClassParamManager &) = delete;
    TClassParamManager &operator=(const TClassParamManager &) = delete;

    // Subscribes the data handler and the start notification on the session of the moment
    // (once: a second call replaces the first); FreeEvents and the destructor let go.
    void AssignEvents();
    void FreeEvents();
    // The session this reading runs on now (null while no scanner is connected).
    TClass_Brisel *GetBrisel() const { return FBrisel ? FBrisel() : nullptr; }

    // The manager owns the parameters of its reading; the answer stays valid while it lives.
    TClassParamContinuo *AddParam(TClassParamContinuo _param);
    int GetParamCount() const { return int(FParamList.size()); }
    TClassParamContinuo *GetParamByIndex(int _index) const;
    // The first parameter with that ID, or null.
    TClassParamContinuo *GetParamByID(quint16 _id) const;
    int GetFixedCount() const;
    TClassParamContinuo *GetParamFixedByIndex(int _index) const;
    TClassParamContinuo *GetParamNotFixedByIndex(int _index) const;

    // Resets every value and starts the scanner's continuous reading of the visible and
    // pinned parameters. False when the start failed (reading stays off).
    bool IniciaContinuo();
    // Stops the reading, hides every parameter and waits (at most kEsperaParadaMs, and not
    // past a disconnection) until the session has left continuous reading.
    void PararContinuo();

    // The value of _param as the screens show it, without its unit: the state text for
    // enumerated states (named by FBuscaStatus), else the formatted number or text.
    QString TextoValor(const TClassParamContinuo &_param) const;
    // _param's value with its unit, as the list shows it.
    QString TextoExibido(const TClassParamContinuo &_param) const;

    // Adds an AI parameter when the selected system's AI group has reference values for it.
    void AddParamIA(quint16 _id);
    void ClearParamIA() { FParamIAManager.Clear(); }

    // The data of one live-data frame: M, then entries of kBytesEntrada bytes; a partial
    // entry at the end is ignored.
    void TrataDadosPids(const HexaString &_dados);

    // One entry of a live-data frame for a parameter of this reading, as the handler took it.
    struct TValorRecebido
    {
        // The parameter after the entry was taken: title, unit, format, shown value.
        const TClassParamContinuo &param;
        // The entry's four value bytes in stored order (see TClassParamBase::ValorDaEntrada).
        const HexaString &valor;
        // Stored into the parameter, or only counted by the repetition filter.
        bool armazenado;
    };

    TClassParamSagenManager FParamIAManager;
    // Names the enumerated states of this reading: the selected system's state texts of the
    // database by default; a replay names them from its recording.
    TClassParamBase::TBuscaStatus FBuscaStatus;
    // At least one value was stored since the screens last looked.
    bool FValorAlterado = false;
    // Raised for every entry of a live-data frame that names a parameter of this reading,
    // repeated values included, once the entry was taken (recording listens here).
    EventSlot<const TValorRecebido &> FEvent_ValorRecebido;

private:
    void TrataEntrada(const char16_t *_entrada);
    void IndexaParam(TClassParamContinuo *_param);

    TBuscaBrisel FBrisel;
    std::vector<std::unique_ptr<TClassParamContinuo>> FParamList;
    // By parameter ID, the first parameter added with it: the frame handler looks up every
    // entry of every frame.
    std::vector<TClassParamContinuo *> FIndice;
    std::vector<EventToken> FTokens;
};
