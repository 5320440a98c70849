// Window, dialog and control style bits that pelltrix.rc uses, defined here so the script
// compiles with windres alone, with no Windows SDK headers on the machine.
#pragma once

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define WS_EX_CONTEXTHELP 0x00000400L
#define WS_EX_STATICEDGE 0x00020000L

#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L

#define BS_PUSHBUTTON 0x0000L
#define BS_OWNERDRAW 0x000BL

#define SS_LEFT 0x0000L
#define SS_ICON 0x0003L
#define SS_LEFTNOWORDWRAP 0x000CL

#define LVS_REPORT 0x0001L
#define LVS_SINGLESEL 0x0004L
#define LVS_SHOWSELALWAYS 0x0008L
#define LVS_NOSORTHEADER 0x8000L

// The predefined control classes by their standard ordinals, as a compiled template names them.
#define CLASS_BUTTON 0x0080
#define CLASS_STATIC 0x0082
