// The message levels' shared lookup; see MessageTable.h.
#include "server/MessageTable.h"

#include "server/Communication.h"

int MessageLoginUserNo() {
    return g_pCommunication ? g_pCommunication->m_nLoginRetUserNo.load() : -1;
}
