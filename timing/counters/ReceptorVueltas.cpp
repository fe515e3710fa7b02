#include "ReceptorVueltas.h"
