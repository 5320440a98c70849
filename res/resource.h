// Resource ids shared by the program and res/pelltrix.rc.
#pragma once

// Dialog templates.
#define IDD_MAIN 101
#define IDD_PROCESS 102
#define IDD_CPU 103
#define IDD_TASK 104
#define IDD_ABOUT 109

// Icons.
#define IDI_APP 106
#define IDI_TASKDEFAULT 110
#define IDI_LOAD0 200 /* 200 to 211: tray icons by load level */
#define IDI_LOADLEVELS 12

// Controls.
#define IDC_STATIC (-1)
#define IDC_PROCESSLIST 1001
#define IDC_TAB 1007
#define IDC_TERMINATE 1010
#define IDC_GRAPH 1011
#define IDC_CPUTEXT 1012
#define IDC_PROCMEM 1015
#define IDC_SWITCH 1017
#define IDC_TASKLIST 1018
#define IDC_CLOSETASK 1019

// Timers of the main window.
#define IDT_SAMPLE 1
#define IDT_HIDDENSTART 2
