#include "TClassFalha.h"
