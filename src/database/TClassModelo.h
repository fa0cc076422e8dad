#pragma once

#include "TClassAssocSistema.h"
#include "TClassDefaultMnuValue.h"

#include <memory>
#include <vector>

// A model with its systems.
class TClassModelo : public TClassDefaultMnuValue
{
public:
    std::vector<std::unique_ptr<TClassAssocSistema>> FLista;
};
