#pragma once

#include "TClassDefaultMnuValue.h"
#include "TClassGrupoModelo.h"

#include <memory>
#include <vector>

// A manufacturer with its model groups.
class TClassMontadora : public TClassDefaultMnuValue
{
public:
    std::vector<std::unique_ptr<TClassGrupoModelo>> FLista;
};
