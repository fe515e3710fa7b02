#pragma once

// The SQL helpers that the model's storage units use, by their short names.

#include "SqlQuery.h"
#include "SqlTransaction.h"

namespace manager {

using platform::SqlExec;
using platform::SqlInteger;
using platform::SqlQuery;
using platform::SqlScalar;
using platform::SqlTransaction;

}  // namespace manager
