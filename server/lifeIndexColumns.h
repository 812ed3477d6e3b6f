// The columns of struLifeIndex (tLiveIndex) described once: the loader's
// SELECT and row read, the reply's parse, the insert and the update of a
// record, the copy into a slot and the maps of "getLifeIndex".
#pragma once

#include "core/RecordColumns.h"
#include "server/lifeIndex.h"

const CRecordColumns<struLifeIndex>& LifeIndexColumns();
