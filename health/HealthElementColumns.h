// The columns of struHealthElementW (tHealthElement) described once: the
// element store's SELECT and row read, the dictionary reply's parse, insert,
// update and memory copy, and the full element object of the pages all come
// from this one description.
#pragma once

#include "core/RecordColumns.h"
#include "health/HealthResources.h"

const CRecordColumns<struHealthElementW>& HealthElementColumns();
