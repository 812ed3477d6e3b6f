// CScriptPage: a page's script environment in the calling thread's engine,
// for tests that run page scripts without a window: the classes the page
// needs are bound on the engine first, as a window binds them before its
// page runs, then an empty page's environment is opened.
#pragma once

#include "core/MyDatabase.h"
#include "engine/DomDocument.h"
#include "engine/HtmlParser.h"
#include "engine/ScriptVM.h"

#include <memory>
#include <string>

class CScriptPage {
public:
    // bind (engine) binds the page's classes and answers whether all bound.
    // False when the engine, a binding or the environment is missing.
    template <class Bind> bool Open(Bind bind) {
        m_pVM = CScriptVM::AcquireForThread();
        if (!m_pVM || !bind(m_pVM))
            return false;
        m_pDoc = std::make_shared<CDomDocument>();
        CHtmlParser::Parse(L"<html><body></body></html>", *m_pDoc);
        m_nEnv = m_pVM->CreateEnv(m_pDoc);
        return m_nEnv > 0;
    }
    // With the database classes bound, as every window gets them.
    bool Open(CMyDatabase& db) {
        return Open([&db](CScriptVM* pVM) { return db.RegisterScriptClass(pVM) == 1; });
    }
    // Ends the page and, with the thread's last page, its engine.
    void Close() {
        if (!m_pVM)
            return;
        m_pVM->DestroyEnv(m_nEnv);
        m_pVM->Release();
        m_pVM = nullptr;
    }
    ~CScriptPage() { Close(); }

    // The script's value, or the text "<script error>" when it failed.
    CScriptValue Eval(const std::wstring& strCode) {
        CScriptValue result;
        if (!m_pVM || m_pVM->Eval(m_nEnv, strCode, L"page.js", &result) != NIMBO_OK)
            return CScriptValue(L"<script error>");
        return result;
    }
    std::wstring Text(const std::wstring& strCode) { return Eval(strCode).ToString(); }

private:
    CScriptVM* m_pVM = nullptr;
    std::shared_ptr<CDomDocument> m_pDoc;
    int m_nEnv = 0;
};
