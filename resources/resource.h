#pragma once
// Resource numbers, shared by the resource script and the code. Each kind of
// resource counts on its own: 103 names a string and the dialog, 109 a string,
// the menu and the accelerator table.

// <winuser.h> has a RES_ICON of its own (the icon resource type for
// LookupIconIdFromDirectory, unused here): include it first, then take the name.
#ifndef RC_INVOKED
#include <windows.h>
#endif
#undef RES_ICON

#define RES_TITLE 103
#define RES_MAIN 109
#define RES_ABOUT 103
#define RES_ICON 107
#define RES_ICON_SMALL 108
#define CMD_ABOUT 104
#define CMD_EXIT 105
