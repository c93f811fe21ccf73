#pragma once

// Resource and control ids of the setup program, shared by the resource script and the code.
// Plain macros: the resource compiler reads this file too.

#define IDD_SETUP 102
#define IDD_UNINSTALL 130
#define IDI_SETUP 128
#define IDB_EDITION 129

// Setup dialog.
#define IDC_AGREEMENT 1000
#define IDC_INSTALL 1001
#define IDC_ACCEPT 1002
#define IDC_DECLINE 1003
#define IDC_REBOOT 1004
#define IDC_MESSAGE 1005
#define IDC_EXIT 1006
#define IDC_PROGRESS 1007
#define IDC_STATUS 1011
#define IDC_PICTURE 1012

// Uninstall dialog (Reboot, progress and status share the setup dialog's ids).
#define IDC_UNINSTALL_MESSAGE 1009
#define IDC_UNINSTALL_EXIT 1010

// The two dialog templates: size in dialog units and caption.
#define SETUP_DIALOG_WIDTH 342
#define SETUP_DIALOG_HEIGHT 215
#define SETUP_DIALOG_CAPTION "ferrowave Setup"
#define UNINSTALL_DIALOG_WIDTH 206
#define UNINSTALL_DIALOG_HEIGHT 58
#define UNINSTALL_DIALOG_CAPTION "ferrowave Uninstaller"
