// The description of a health element's columns; see HealthElementColumns.h.
// The dictionary reply carries every column but userNo, in table order from
// healthElementID on. The update of a dictionary record keeps what is the
// user's rather than the dictionary's: userNo, valueNo, value, changeCycle,
// reDispCycle, sourceNo and valueValidity (and the key, healthElementID).
// The script object shows the run-time source status after sourceNo and
// leaves out userNo and valueValidity.
#include "health/HealthElementColumns.h"

namespace {

using R = struHealthElementW;
const unsigned ALL = COLUMN_TABLE | COLUMN_UPDATE | COLUMN_SCRIPT;
const unsigned KEPT = COLUMN_TABLE | COLUMN_SCRIPT;

} // namespace

const CRecordColumns<struHealthElementW>& HealthElementColumns() {
    static const CRecordColumns<R> s_columns = {
        IntColumn<R>(L"userNo", &R::userNo, NO_WIRE_FIELD, COLUMN_TABLE),
        TextColumn<R>(L"healthElementID", &R::healthElementID, 0, KEPT),
        TextColumn<R>(L"healthElementName", &R::healthElementName, 1, ALL),
        IntColumn<R>(L"healthElementType", &R::healthElementType, 2, ALL),
        IntColumn<R>(L"valueNo", &R::valueNo, 3, KEPT),
        TextColumn<R>(L"value", &R::value, 4, KEPT),
        IntColumn<R>(L"defaultValueNo", &R::defaultValueNo, 5, ALL),
        TextColumn<R>(L"minValue", &R::minValue, 6, ALL),
        TextColumn<R>(L"maxValue", &R::maxValue, 7, ALL),
        TextColumn<R>(L"unitName", &R::unitName, 8, ALL),
        TextColumn<R>(L"dataType", &R::dataType, 9, ALL),
        IntColumn<R>(L"decLen", &R::decLen, 10, ALL),
        TextColumn<R>(L"charSet", &R::charSet, 11, ALL),
        TextColumn<R>(L"ctrlType", &R::ctrlType, 12, ALL),
        TextColumn<R>(L"ctrlShow", &R::ctrlShow, 13, ALL),
        TextColumn<R>(L"saveValue", &R::saveValue, 14, ALL),
        TextColumn<R>(L"basicFlag", &R::basicFlag, 15, ALL),
        IntColumn<R>(L"defaultChangeCycle", &R::defaultChangeCycle, 16, ALL),
        IntColumn<R>(L"changeCycle", &R::changeCycle, 17, KEPT),
        TextColumn<R>(L"alertFlag", &R::alertFlag, 18, ALL),
        IntColumn<R>(L"defaultReDispCycle", &R::defaultReDispCycle, 19, ALL),
        IntColumn<R>(L"reDispCycle", &R::reDispCycle, 20, KEPT),
        IntColumn<R>(L"sourceNo", &R::sourceNo, 21, KEPT),
        IntColumn<R>(L"sourceStatus", &R::sourceStatus, NO_WIRE_FIELD, COLUMN_SCRIPT),
        TextColumn<R>(L"updateFlag", &R::updateFlag, 22, ALL),
        TextColumn<R>(L"valueTransFunc", &R::valueTransFunc, 23, ALL),
        TextColumn<R>(L"elementManageFunc", &R::elementManageFunc, 24, ALL),
        TextColumn<R>(L"refreshFunc", &R::refreshFunc, 25, ALL),
        TextColumn<R>(L"healthElementNote", &R::healthElementNote, 26, ALL),
        TextColumn<R>(L"valueGeneratedTime", &R::valueGeneratedTime, 27, ALL),
        IntColumn<R>(L"valueValidity", &R::valueValidity, 28, COLUMN_TABLE),
        IntColumn<R>(L"dispNo", &R::dispNo, 29, ALL),
        TextColumn<R>(L"nodeIconFileName", &R::nodeIconFileName, 30, ALL),
        IntColumn<R>(L"lastRecNo", &R::lastRecNo, 31, ALL),
        TextColumn<R>(L"lastOpCode", &R::lastOpCode, 32, ALL),
        TextColumn<R>(L"syncFlag", &R::syncFlag, 33, ALL),
        IntColumn<R>(L"syncNo", &R::syncNo, 34, ALL),
        TextColumn<R>(L"status", &R::status, 35, ALL),
        TextColumn<R>(L"note", &R::note, 36, ALL),
    };
    return s_columns;
}
