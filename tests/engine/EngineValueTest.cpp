// Script values: deep copies, map order and lookup, typed reads, and the
// round trip of every kind through a page's script engine.
#include "engine/nimboUI.h"
#include "tests/engine/EngineHost.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ScriptValue, CopiesAreDeepAndMapsKeepTheirOrder) {
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"b", CScriptValue(2));
    map.SetItem(L"a", CScriptValue(L"text"));
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(CScriptValue(1));
    map.SetItem(L"list", list);

    CScriptValue copy = map;
    CScriptValue inner = copy.GetItem(L"list");
    inner.Append(CScriptValue(2));
    copy.SetItem(L"list", inner);
    copy.SetItem(L"b", CScriptValue(3));

    EXPECT_EQ(map.GetItem(L"list").Length(), 1);
    EXPECT_EQ(map.GetItem(L"b").GetInt(), 2);
    EXPECT_EQ(copy.GetItem(L"b").GetInt(), 3);
    EXPECT_EQ(map.GetKey(0), L"b");
    EXPECT_EQ(map.GetKey(1), L"a");
    EXPECT_TRUE(map.GetItem(L"missing").IsUndefined());
    EXPECT_TRUE(map.GetItem(7).IsUndefined());
}

TEST(ScriptValue, TypedReadsAnswerTheDefaultForOtherKinds) {
    EXPECT_EQ(CScriptValue(L"5").GetInt(-1), -1);
    EXPECT_EQ(CScriptValue(2.5).GetInt(-1), -1);
    EXPECT_DOUBLE_EQ(CScriptValue(3).GetFloat(), 3.0);
    EXPECT_FALSE(CScriptValue(1).GetBool(false));
    EXPECT_EQ(CScriptValue(7).GetString(L"none"), L"none");
    EXPECT_TRUE(CScriptValue(static_cast<const wchar_t*>(nullptr)).IsNull());
    EXPECT_EQ(CScriptValue(1), CScriptValue(1.0));
    EXPECT_NE(CScriptValue(L"1"), CScriptValue(1));
}

TEST(ScriptValue, EveryKindSurvivesTheTripThroughAPage) {
    CEngineHost host;
    ASSERT_TRUE(host.LoadHtml("<html><script>function echo(v) { return v; }</script></html>"));
    CScriptValue map = CScriptValue::MakeMap();
    map.SetItem(L"int", CScriptValue(-2147483647 - 1));
    map.SetItem(L"float", CScriptValue(0.25));
    map.SetItem(L"text", CScriptValue(L"\x5065\x5eb7 \xD83D\xDE00"));
    map.SetItem(L"bool", CScriptValue(true));
    map.SetItem(L"null", CScriptValue::MakeNull());
    map.SetItem(L"bytes", CScriptValue::MakeBytes("\x01\x00\xff", 3));
    CScriptValue list = CScriptValue::MakeArray();
    list.Append(CScriptValue(L"a"));
    list.Append(CScriptValue::MakeArray());
    map.SetItem(L"list", list);

    CScriptValue back;
    ASSERT_EQ(SciterCallScriptFunction(host.Root(), "echo", &map, 1, &back), NIMBO_OK);
    EXPECT_EQ(back, map) << back.ToString();
}

TEST(ScriptValue, AValueBuiltOnOneThreadIsUsedOnAnother) {
    CScriptValue list = CScriptValue::MakeArray();
    std::thread([&list] {
        for (int i = 0; i < 1000; ++i) {
            CScriptValue item = CScriptValue::MakeMap();
            item.SetItem(L"n", CScriptValue(i));
            list.Append(item);
        }
    }).join();
    CEngineHost host;
    ASSERT_TRUE(
        host.LoadHtml("<html><script>function last(l) { return l.length * 10000 + l[l.length - 1].n; }"
                      "</script></html>"));
    CScriptValue result;
    ASSERT_EQ(SciterCallScriptFunction(host.Root(), "last", &list, 1, &result), NIMBO_OK);
    EXPECT_EQ(result.GetInt(), 1000 * 10000 + 999);
}
