#pragma once

#include "TClassDefaultMnuValue.h"
#include "TClassModelo.h"

#include <memory>
#include <vector>

// A model group with its models.
class TClassGrupoModelo : public TClassDefaultMnuValue
{
public:
    std::vector<std::unique_ptr<TClassModelo>> FLista;
};
