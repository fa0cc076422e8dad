#include "TransportFactory.h"

#include "TClassDiagBrisel.h"
#include "TClass_Brisel.h"
#include "TClass_BriselConexao.h"
#include "TClass_USB.h"

std::unique_ptr<Transport> TransportFactory::Create(TTypeConexao _tipo)
{
    if (_tipo == TTypeConexao::tcUSB)
        return std::make_unique<TClass_USB>();
    return nullptr;
}

std::unique_ptr<TClassDiagBrisel> TransportFactory::CreateDiag(TTypeConexao _tipo, Clock &_clock)
{
    return std::make_unique<TClassDiagBrisel>(
        std::make_unique<TClass_Brisel>(std::make_unique<TClass_BriselConexao>(_tipo, Create(_tipo)), _clock));
}
