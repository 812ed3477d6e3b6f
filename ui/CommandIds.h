// The private WM_COMMAND ids: the tray menu's commands and the page updates
// a worker or data object posts to a window so that the window, on its own
// thread, calls one page function. wParam is the id; lParam is 0 unless the
// id carries a heap payload (ID_MAIN_SCRIPTCALL: a struScriptCallRecord;
// ID_MODULE_ELEMENTVALUE: a CScriptValue map), which the receiver releases.
// List ids carry nothing: the receiver pops the front of the poster's queue.
#pragma once

enum {
    // Tray menu, sent by the tray icon's menu to the main frame.
    ID_TRAY_EXIT = 105,
    ID_TRAY_SHOWMAIN = 32772,
    ID_TRAY_FLOATBAR = 32784,
    ID_TRAY_WEATHER = 32786,
    ID_TRAY_NAVIGATION = 32788,
    ID_TRAY_TODAYALERT = 32789,
    ID_TRAY_COMPUTERUSE = 32790,
    ID_TRAY_NOTE = 32791,
    ID_TRAY_HELP = 32793,
    ID_TRAY_ABOUT = 32794,

    // Page updates of the main frame.
    ID_MAIN_SCRIPTCALL = 32800,
    ID_HOMEPAGE_LASTASSESS = 32801,
    ID_HOMEPAGE_USERINFO = 32802,
    ID_HOMEPAGE_REALWEATHER = 32803,
    ID_HOMEPAGE_LIFEINDEX = 32804,
    ID_HOMEPAGE_USERENV = 32805,
    ID_HOMEPAGE_USEROPDATA = 32806,
    ID_HOMEPAGE_ALERTTODAY = 32807,
    ID_HOMEPAGE_ARTICLETODAY = 32808,
    ID_ARTICLE_NAVIGATION = 32809,
    ID_ASSESS_RECENTASSESS = 32811,
    ID_MODULE_ELEMENTVALUE = 32814,
    ID_MONITOR_PAGEINIT = 32815,
    ID_BOTTOM_USERINFO = 32820,
    ID_BOTTOM_NETSTATE = 32821,
    ID_ASSISTANT_ALERTTODAY = 32824,
    ID_ASSISTANT_ALERTCONFIGLIST = 32826,
    ID_MODULE_ELEMENTLIST_DATA = 32830,
    ID_MODULE_HISTLIST_DATA = 32831,
    ID_ARCHIVES_USERINFO = 32832,
    ID_ALERT_RELOAD = 32850,
    ID_BANDTIPS_HOMEPAGE = 32860, // + n, n = 0 .. 5
    ID_NAVTIP_HOMEPAGE = 32881,   // + n, n = 0 .. 5
    ID_HOMEPAGE_FLASHTREND = 32890,
    ID_MONITOR_FLASHTREND = 32892,
    ID_HOMEPAGE_APPTYPEFLASH = 32893,

    // Commands to the other windows.
    ID_LOGIN_STATUSINFO = 32813,
    ID_ALERTMSG_SHOWNEXT = 32827,
    ID_ALERTEXPIRED_SHOW = 32828,
    ID_MESSAGEWIN_SHOWNEXT = 32829,
    ID_POP_REALWEATHER = 32870,
    ID_POP_LIFEINDEX = 32871,
    ID_POP_WEATHERFORECAST = 32872,
    ID_POP_USERENV = 32873,
    ID_POP_NAVIGATIONARTICLE = 32875,
    ID_POP_USEROPINFO = 32878,
    ID_POP_TODAYALERT = 32879,
    ID_SHOW_NAVIGATIONTIP = 32880,
    ID_POP_FLASHTREND = 32891,
};

// The number of band-tip and navigation-tip ids (n = 0 .. 5).
const int PAGE_FRAME_COUNT = 6;
