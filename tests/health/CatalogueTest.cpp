// The catalogues beside the elements: element types, source types with their
// server records, and the element-source links.
#include "tests/health/HealthFixture.h"

namespace {

const wchar_t S = L'\x0002';

// A source-type server record: the sixteen fields.
std::wstring SourceTypeRecord(int nSourceNo, const std::wstring& strName, const std::wstring& strType,
                              int nVid, int nPid, int nLastRecNo, const std::wstring& strOpCode) {
    std::wstring r;
    auto add = [&r](const std::wstring& f) { r += f + S; };
    add(std::to_wstring(nSourceNo));
    add(strName);
    add(strType);
    add(L"maker");
    add(L"model");
    add(L"halvair.dll");
    add(std::to_wstring(nVid));
    add(std::to_wstring(nPid));
    add(L"note");
    add(L"3");
    add(L"p.png");
    add(L"c.png");
    add(std::to_wstring(nLastRecNo));
    add(strOpCode);
    add(L"1");
    r += L"remark";
    return r;
}

std::wstring SourceRecord(const std::wstring& strID, int nSourceNo, int nDispNo, int nLastRecNo,
                          const std::wstring& strOpCode) {
    return strID + S + std::to_wstring(nSourceNo) + S + std::to_wstring(nDispNo) + S +
           std::to_wstring(nLastRecNo) + S + strOpCode + S + L"1" + S + L"link note";
}

using CatalogueTest = HealthTest;

TEST_F(CatalogueTest, DefaultDatabaseSeedsTheElementTypes) {
    EXPECT_EQ(m_pTypes->LoadFromDB(), 6);
    for (int nType : {10, 20, 30, 40, 50, 60})
        EXPECT_TRUE(m_pTypes->FindByType(nType)) << nType;
    EXPECT_EQ(m_pTypes->FindByType(40)->healthElementTypeName, L"室外天气");
    EXPECT_FALSE(m_pTypes->FindByType(41));
}

TEST_F(CatalogueTest, TypesLoadActiveRowsInTypeOrderAndConvertNumbers) {
    // A table made outside the program: no key, so a type number may repeat.
    Exec(L"drop table tHealthElementType;"
         L"create table tHealthElementType (healthElementType, healthElementTypeName, healthElementTypeNote,"
         L" dispNo, nodeIconFileName, lastRecNo, lastOpCode, status, note);"
         L"insert into tHealthElementType values (3,'three','',1,'',0,'0','1','');"
         L"insert into tHealthElementType values (1,'one','','x','','abc','0','1','');"
         L"insert into tHealthElementType values (5,'gone','',0,'',0,'0','0','');"
         L"insert into tHealthElementType values (3,'three again','',9,'',0,'0','1','');");
    EXPECT_EQ(m_pTypes->LoadFromDB(), 2);
    CScriptValue list = m_pTypes->MakeTypeList(-1);
    ASSERT_EQ(list.Length(), 2);
    EXPECT_EQ(list.GetItem(0).GetItem(L"healthElementType"), CScriptValue(1)) << "type order, not dispNo";
    EXPECT_EQ(list.GetItem(0).GetItem(L"dispNo"), CScriptValue(0)) << "non-numeric dispNo";
    EXPECT_EQ(list.GetItem(0).GetItem(L"lastRecNo"), CScriptValue(0)) << "non-numeric lastRecNo";
    EXPECT_EQ(list.GetItem(1).GetItem(L"healthElementTypeName").GetString(), L"three again")
        << "the later row in dispNo order wins";
    std::vector<std::wstring> keys;
    for (int i = 0; i < list.GetItem(0).Length(); ++i)
        keys.push_back(list.GetItem(0).GetKey(i));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"healthElementType", L"healthElementTypeName",
                                               L"healthElementTypeNote", L"dispNo", L"nodeIconFileName",
                                               L"lastRecNo", L"lastOpCode", L"status", L"note"}));
    EXPECT_FALSE(m_pTypes->FindByType(5)) << "inactive row";
    EXPECT_EQ(m_pTypes->MakeTypeList(3).Length(), 1);
    EXPECT_TRUE(m_pTypes->MakeTypeList(7).IsArray());
    EXPECT_EQ(m_pTypes->MakeTypeList(7).Length(), 0);
}

TEST_F(CatalogueTest, EmptyTypeTableAndDatabaseError) {
    Exec(L"delete from tHealthElementType;");
    EXPECT_EQ(m_pTypes->LoadFromDB(), 0);
    EXPECT_EQ(m_pTypes->MakeTypeList(-1).Length(), 0);
    Exec(L"drop table tHealthElementType;");
    EXPECT_EQ(m_pTypes->LoadFromDB(), -1);
}

TEST_F(CatalogueTest, SourceTypesLoadWithDevicesAbsentAndLookups) {
    AddSourceTypeRow(1, L"本机", L"1", 0, 0, 1);
    AddSourceTypeRow(7, L"环境传感器", L"3", 0x1234, 0x5678, 2);
    AddSourceTypeRow(4, L"同号设备", L"3", 0x1234, 0x5678, 3);
    Exec(L"update tHealthElementSourceTypeOpList set recNo=12;");
    EXPECT_EQ(m_pSourceTypes->LoadFromDB(), 3);
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 12);
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(1)->sourceStatus, SOURCE_STATUS_PRESENT);
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->sourceStatus, SOURCE_STATUS_ABSENT);
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->module.load(), nullptr);
    ASSERT_TRUE(m_pSourceTypes->FindByVidPid(0x1234, 0x5678));
    EXPECT_EQ(m_pSourceTypes->FindByVidPid(0x1234, 0x5678)->sourceNo, 4) << "the lower sourceNo";
    EXPECT_FALSE(m_pSourceTypes->FindByVidPid(0x1234, 0x9999));
    EXPECT_FALSE(m_pSourceTypes->FindBySourceNo(99));
    CScriptValue all = m_pSourceTypes->MakeSourceTypeList(-1);
    ASSERT_EQ(all.Length(), 3);
    EXPECT_EQ(all.GetItem(0).GetItem(L"sourceNo"), CScriptValue(1));
    EXPECT_EQ(all.GetItem(2).GetItem(L"sourceNo"), CScriptValue(7));
    const CScriptValue& device = all.GetItem(2);
    EXPECT_EQ(device.GetItem(L"interface").GetString(), L"halvair.dll");
    EXPECT_EQ(device.GetItem(L"vendorID"), CScriptValue(0x1234));
    EXPECT_EQ(device.GetItem(L"sourceName").GetString(), L"环境传感器");
    EXPECT_EQ(device.Length(), 16) << "the run-time fields are not shown";
    EXPECT_FALSE(device.HasKey(L"sourceStatus"));
    EXPECT_EQ(m_pSourceTypes->MakeSourceTypeList(4).Length(), 1);
    EXPECT_EQ(m_pSourceTypes->MakeSourceTypeList(5).Length(), 0);
}

TEST_F(CatalogueTest, SourceTypeServerRecordsByOperationCode) {
    AddSourceTypeRow(7, L"old", L"3", 1, 2);
    Exec(L"update tHealthElementSourceTypeOpList set recNo=10;");
    ASSERT_EQ(m_pSourceTypes->LoadFromDB(), 1);
    m_pSourceTypes->SetSourceTypeStatus(7, SOURCE_STATUS_PRESENT);
    struModuleDll* pModule = reinterpret_cast<struModuleDll*>(0x1000);
    m_pSourceTypes->SetModule(7, pModule);
    HealthElementSourceTypePtr pOld = m_pSourceTypes->FindBySourceNo(7);

    // "0" for an existing row updates it and keeps the run-time fields.
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(7, L"new", L"3", 1, 2, 11, L"0")), 0);
    EXPECT_EQ(QueryText(L"select sourceName from tHealthElementSourceType where sourceNo=7"), L"new");
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->sourceName, L"new");
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->module.load(), pModule);
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->sourceStatus, SOURCE_STATUS_PRESENT);
    EXPECT_EQ(pOld->sourceName, L"old") << "a held record stays whole";
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 11);

    // "1" for a missing row inserts it; a device starts absent and is found at once.
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(8, L"pedo", L"3", 0x10, 0x20, 12, L"1")), 0);
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSourceType where sourceNo=8"), 1);
    ASSERT_TRUE(m_pSourceTypes->FindByVidPid(0x10, 0x20));
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(8)->sourceStatus, SOURCE_STATUS_ABSENT);

    // "2" for a missing row only advances the op list and the version.
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(9, L"x", L"1", 0, 0, 13, L"2")), 0);
    EXPECT_EQ(QueryInt(L"select recNo from tHealthElementSourceTypeOpList"), 13);
    EXPECT_EQ(QueryInt(L"select sourceNo from tHealthElementSourceTypeOpList"), 9);
    EXPECT_EQ(m_pSourceTypes->GetCount(), 2);

    // "2" for a row deletes row and record; a reader keeps its record alive.
    HealthElementSourceTypePtr pHeld = m_pSourceTypes->FindBySourceNo(8);
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(8, L"pedo", L"3", 0x10, 0x20, 14, L"2")), 0);
    EXPECT_FALSE(m_pSourceTypes->FindBySourceNo(8));
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSourceType where sourceNo=8"), 0);
    EXPECT_EQ(pHeld->sourceName, L"pedo");

    // A lower lastRecNo is applied but leaves the version.
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(7, L"older", L"3", 1, 2, 5, L"1")), 0);
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->sourceName, L"older");
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 14);
}

TEST_F(CatalogueTest, SourceTypeInvalidOperationCode) {
    AddSourceTypeRow(7, L"kept", L"3", 1, 2);
    ASSERT_EQ(m_pSourceTypes->LoadFromDB(), 1);
    // No row: no row written, but the op list and the version move past it
    // (the catch-up never stalls on it).
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(9, L"x", L"1", 0, 0, 20, L"5")), 0);
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSourceType where sourceNo=9"), 0);
    EXPECT_FALSE(m_pSourceTypes->FindBySourceNo(9));
    EXPECT_EQ(QueryInt(L"select recNo from tHealthElementSourceTypeOpList"), 20);
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 20);
    // With a row: the row stays, the op list and the version advance.
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(7, L"changed", L"3", 1, 2, 21, L"5")), 0);
    EXPECT_EQ(QueryText(L"select sourceName from tHealthElementSourceType where sourceNo=7"), L"kept");
    EXPECT_EQ(m_pSourceTypes->FindBySourceNo(7)->sourceName, L"kept");
    EXPECT_EQ(QueryInt(L"select recNo from tHealthElementSourceTypeOpList"), 21);
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 21);
}

TEST_F(CatalogueTest, SourceTypeFailedTransactionChangesNothing) {
    ASSERT_EQ(m_pSourceTypes->LoadFromDB(), 0);
    Exec(L"create trigger tFail before update on tHealthElementSourceTypeOpList begin select "
         L"raise(abort,'x'); end;");
    EXPECT_LT(m_pSourceTypes->BussDataProc(SourceTypeRecord(8, L"pedo", L"3", 0x10, 0x20, 12, L"0")), 0);
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSourceType"), 0);
    EXPECT_FALSE(m_pSourceTypes->FindBySourceNo(8));
    EXPECT_EQ(m_pSourceTypes->GetLocalVersion(), 0);
}

TEST_F(CatalogueTest, SourceTypeRecordValuesAreBoundNotSpliced) {
    ASSERT_EQ(m_pSourceTypes->LoadFromDB(), 0);
    std::wstring strName = L"x'); drop table tHealthElementSourceType; --";
    EXPECT_EQ(m_pSourceTypes->BussDataProc(SourceTypeRecord(8, strName, L"3", 1, 2, 1, L"0")), 0);
    EXPECT_EQ(QueryText(L"select sourceName from tHealthElementSourceType where sourceNo=8"), strName);
}

TEST_F(CatalogueTest, SourcesLoadUnknownAndStatusReachesElements) {
    Exec(L"insert into tHealthElementSource values ('devTemperature',7,2,0,'0','1','',''),"
         L"('devHumidity',7,1,0,'0','1','',''),('devTemperature',1,1,0,'0','1','',''),"
         L"('devAirQuality',7,1,0,'0','0','','');");
    AddElementRow(L"devTemperature", 30, 7, 1);
    AddElementRow(L"devHumidity", 30, 7, 0);
    AddElementRow(L"age", 10, 1, 0);
    LoadAll();
    CScriptValue links = m_pSources->MakeSourceList();
    ASSERT_EQ(links.Length(), 3);
    EXPECT_EQ(links.GetItem(0).GetItem(L"healthElementID").GetString(), L"devHumidity");
    EXPECT_EQ(links.GetItem(1).GetItem(L"sourceNo"), CScriptValue(1)) << "healthElementID, then dispNo";
    for (int i = 0; i < links.Length(); ++i)
        EXPECT_EQ(links.GetItem(i).GetItem(L"sourceStatus"), CScriptValue(SOURCE_STATUS_UNKNOWN));

    EXPECT_EQ(m_pSources->SetSourceStatus(7, SOURCE_STATUS_ABSENT), 2);
    struHealthElementSourceW link;
    ASSERT_TRUE(m_pSources->FindSource(L"devTemperature", 7, link));
    EXPECT_EQ(link.sourceStatus, SOURCE_STATUS_ABSENT);
    ASSERT_TRUE(m_pSources->FindSource(L"devTemperature", 1, link));
    EXPECT_EQ(link.sourceStatus, SOURCE_STATUS_UNKNOWN);
    struHealthElementW e;
    ASSERT_TRUE(m_pHealth->GetHealthElementCopy(L"devHumidity", e));
    EXPECT_EQ(e.sourceStatus, SOURCE_STATUS_ABSENT);
    ASSERT_TRUE(m_pHealth->GetHealthElementCopy(L"age", e));
    EXPECT_EQ(e.sourceStatus, SOURCE_STATUS_PRESENT);
    // A source without links still reaches its elements.
    EXPECT_EQ(m_pSources->SetSourceStatus(1, SOURCE_STATUS_ABSENT), 1);
    EXPECT_EQ(m_pSources->SetSourceStatus(3, SOURCE_STATUS_ABSENT), 0);
}

TEST_F(CatalogueTest, SourceServerRecords) {
    Exec(L"insert into tHealthElementSource values ('devTemperature',7,2,0,'0','1','old','');");
    ASSERT_EQ(m_pSources->LoadFromDB(), 1);
    m_pSources->SetSourceStatus(7, SOURCE_STATUS_PRESENT);

    // "0" for an existing pair updates row and link, keeping the status.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"devTemperature", 7, 5, 3, L"0")), 0);
    EXPECT_EQ(QueryInt(L"select dispNo from tHealthElementSource where sourceNo=7"), 5);
    struHealthElementSourceW link;
    ASSERT_TRUE(m_pSources->FindSource(L"devTemperature", 7, link));
    EXPECT_EQ(link.dispNo, 5);
    EXPECT_EQ(link.sourceStatus, SOURCE_STATUS_PRESENT);

    // An insert is listed at once, after the loaded links.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"devAirQuality", 7, 1, 4, L"1")), 0);
    CScriptValue links = m_pSources->MakeSourceList();
    ASSERT_EQ(links.Length(), 2);
    EXPECT_EQ(links.GetItem(1).GetItem(L"healthElementID").GetString(), L"devAirQuality");
    EXPECT_EQ(links.GetItem(1).GetItem(L"sourceStatus"), CScriptValue(SOURCE_STATUS_UNKNOWN));
    EXPECT_EQ(m_pSources->GetLocalVersion(), 4);

    // A delete of a missing pair advances only the op list and the version.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"pulse", 9, 1, 6, L"2")), 0);
    EXPECT_EQ(QueryInt(L"select recNo from tHealthElementSourceOpList"), 6);
    EXPECT_EQ(QueryText(L"select healthElementID from tHealthElementSourceOpList"), L"pulse");
    EXPECT_EQ(m_pSources->GetLocalVersion(), 6);
    EXPECT_EQ(m_pSources->MakeSourceList().Length(), 2);

    // A delete of an existing pair removes row and link.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"devTemperature", 7, 5, 7, L"2")), 0);
    EXPECT_FALSE(m_pSources->FindSource(L"devTemperature", 7, link));
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSource"), 1);

    // An invalid code without a row answers 0 and writes only the op list.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"pulse", 9, 1, 8, L"x")), 0);
    EXPECT_EQ(QueryInt(L"select count(*) from tHealthElementSource where sourceNo=9"), 0);
    EXPECT_EQ(QueryInt(L"select recNo from tHealthElementSourceOpList"), 8);

    // The next load orders by healthElementID and dispNo.
    EXPECT_EQ(m_pSources->BussDataProc(SourceRecord(L"devAirQuality", 1, 0, 9, L"0")), 0);
    EXPECT_EQ(m_pSources->LoadFromDB(), 2);
    EXPECT_EQ(m_pSources->MakeSourceList().GetItem(0).GetItem(L"sourceNo"), CScriptValue(1));
    EXPECT_EQ(m_pSources->GetLocalVersion(), 9);
}

} // namespace
