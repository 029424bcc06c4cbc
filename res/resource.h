// Resource identifiers of the tool, shared by the resource script and the code.
#pragma once

// Dialog templates, the About item's text and the application icon.
#define IDD_ABOUTBOX 100
#define IDS_ABOUTBOX 101
#define IDD_MAIN_DIALOG 102
#define IDR_MAINFRAME 128

// Controls.
#define IDC_STATIC (-1)
#define IDC_SELECT_TARGET 3
#define IDC_RESULTS 1000
#define IDC_STATUS 1001
#define IDC_WEBLINK 1002

// System-menu command of the About item; system commands below 0xF000 are ours, and the
// handler takes the whole block 0x0010..0x001F for it.
#define IDM_ABOUTBOX 0x0010
