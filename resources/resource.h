// The resource IDs of Quib: its strings, its icon, its dialogs and their
// controls. Included by the resource scripts and by the sources that load
// or address them, so that each number is written once.
#ifndef QUIB_RESOURCE_H
#define QUIB_RESOURCE_H

/* ---- the string table ---- */
#define IDS_PWPROTECTED 1000     /* key of the protection switch */
#define IDS_INIFILE 1001         /* the settings file */
#define IDS_PASSWORDSECTION 1002 /* the section shared by all savers */
#define IDS_PASSWORDKEY 1003     /* key of the scrambled password */
#define IDS_MISMATCH 1004        /* new password and its check differ */
#define IDS_CHANGECAPTION 1005   /* caption of the change-password boxes */
#define IDS_BADOLD 1006          /* the old password given is wrong */
#define IDS_SAVERSECTION 1007    /* the saver's own section */
#define IDS_HELPFAILED 1008      /* help cannot be started */
#define IDS_PASSWORDNOTSAVED 1009
#define IDS_SETTINGSNOTSAVED 1010

/* ---- the icon ---- */
#define IDI_QUIB 100

/* ---- the change-password dialog ---- */
#define IDD_CHANGEPASSWORD 2000
#define IDC_OLDLABEL 100
#define IDC_NEWLABEL 101
#define IDC_CHECKLABEL 102
#define IDC_OLDEDIT 104
#define IDC_NEWEDIT 105
#define IDC_CHECKEDIT 106
#define IDC_HELPBUTTON 109

/* ---- the unlock prompt and the wrong-password notice ---- */
#define IDD_UNLOCK 2001
#define IDD_BADPASSWORD 2002
#define IDC_UNLOCK_LABEL 103
#define IDC_UNLOCK_PASSWORD 107
#define IDC_UNLOCK_ICON 108 /* in both dialogs */

/* ---- the configuration dialog ---- */
#define IDD_CONFIGURE 2003
#define IDC_PROTECT 118
#define IDC_SETPASSWORD 119
#define IDC_TITLE 2006
#define IDC_DESIGNER 2007
#define IDC_INFOBOX 2008
#define IDC_CONTACT 2009
#define IDC_SOUND 2010

#endif
