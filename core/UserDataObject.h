// CUserDataObject: what the long-lived objects of the user's data have in
// common, as start-up and the reply dispatcher use them: a local version (the
// highest server record number applied), the handler of its server reply
// (BussDataProc), and the script class it binds to every new page engine.
// Each object loads itself by its own loader, named in its row of the main
// object table (MainObjectTable.h). Objects that keep their own request tick
// (the tick of their last server request) answer it here; the others leave it
// to the dispatcher.
#pragma once

#include "engine/nimboUI.h"

#include <cstdint>
#include <string>

class CUserDataObject {
public:
    virtual ~CUserDataObject() = default;

    // Highest applied server record number; 0 while nothing was applied.
    virtual int GetLocalVersion() const { return 0; }
    // Applies one server reply; >= 0 success.
    virtual int BussDataProc(const std::wstring& strReply) = 0;
    // Binds the object's script class; objects without one bind nothing.
    virtual int RegisterScriptClass(HVM vm) {
        (void)vm;
        return 0;
    }
    // The object's own request tick, for the objects whose row says they keep one.
    virtual uint64_t GetLastQuestTick() const { return 0; }
    virtual uint64_t SetLastQuestTick() { return 0; }
};
