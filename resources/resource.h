/* Every resource id of the program, shared by the .rc files and the code.
   Grouped by window; a control's tooltip is the string with the control's
   own number, so most control ids double as string ids. Plain #defines:
   the resource compiler reads this file too. */
#pragma once

/* ---- Main window: dialog 300 ------------------------------------------ */
#define IDD_MAIN 300
#define IDC_TAB 302
#define IDC_INFO 307
#define IDC_LAUNCH 117
#define IDC_OPTIONS_MENU 306
#define IDC_MAIN_ART 303 /* the picture down the left side */
/* IDOK (1) is the Save button, IDCANCEL (2) the Exit button. */

/* ---- Option page "Basic Options": dialog 400 -------------------------- */
#define IDD_PAGE_BASIC 400
#define IDC_BASIC_TEXT 401
#define IDC_FAVPATH 101
#define IDC_BROWSE_FAVPATH 106
#define IDC_INC_SUBFOLDERS 402
#define IDC_TITLE 115
#define IDC_SAVEPATH 102
#define IDC_BROWSE_SAVEPATH 107

/* ---- Option page "Colours": dialog 500 -------------------------------- */
#define IDD_PAGE_COLOUR 500
#define IDC_COLOUR_TEXT 501
#define IDC_SWATCH_BACKGROUND 502
#define IDC_SWATCH_TEXT 503
#define IDC_SWATCH_LINK 505
#define IDC_SWATCH_ACTIVE 506
#define IDC_SWATCH_VISITED 508
#define IDC_BGIMAGE 504
#define IDC_BROWSE_BGIMAGE 509
#define IDC_FIX_BGIMAGE 507
#define IDC_BGREPEAT 510
#define IDC_TEXT_COLOURS_LABEL 511 /* "Text Colours:", before the swatches it leads to */

/* ---- Option page "Advanced": dialog 600 ------------------------------- */
#define IDD_PAGE_ADVANCED 600
#define IDC_ADVANCED_TEXT 501 /* the same number as the Colours page's text */
#define IDC_FOLDERS_FIRST 110
#define IDC_SORTED_OUTPUT 113
#define IDC_INCLUDE_ALL 118
#define IDC_INCLUDE_HIDDEN 601
#define IDC_RELATIVE_LINKS 605
#define IDC_INCLUDE_URL 114
#define IDC_SUPPRESS_LINKS 119
#define IDC_TEXT_ONLY 120
#define IDC_ALT_TEXT 603
#define IDC_DETAILS_MENU 608
#define IDC_EXPAND_ALL 610
#define IDC_CREDITS 607
#define IDC_ANIMATION 606
#define IDC_PAGE_FONT 602
#define IDC_PAGE_FONT_LABEL 613 /* "Page Font:", before the font sample it leads to */
#define IDC_ICONPATH 103
#define IDC_BROWSE_ICONPATH 108
#define IDC_TARGET 116
#define IDC_OMIT_PATHS 111
#define IDC_TWO_COLUMN 611
#define IDC_TOP_LINK 612
#define IDC_FILE_TYPES 604

/* ---- Option page "Image Override": dialog 1100 ------------------------ */
#define IDD_PAGE_IMAGES 1100
#define IDC_IMAGES_TEXT 1102
#define IDC_OVERRIDE_IMAGES 1101
#define IDC_IMAGE_TOP 1103
#define IDC_IMAGE_TOP_PATH 1104
#define IDC_IMAGE_FOLDER 1105
#define IDC_IMAGE_FOLDER_PATH 1106
#define IDC_IMAGE_FOLDER_OPEN 1107
#define IDC_IMAGE_FOLDER_OPEN_PATH 1108
#define IDC_IMAGE_URL 1109
#define IDC_IMAGE_URL_PATH 1110
#define IDC_RESET_TOP 1111
#define IDC_RESET_FOLDER 1112
#define IDC_RESET_FOLDER_OPEN 1113
#define IDC_RESET_URL 1114
#define IDC_MORE_IMAGES 1115

/* ---- Menu 1000 "Options" and menu 1600 "Details" ---------------------- */
#define IDR_OPTIONS_MENU 1000
#define IDM_LOAD_SETTINGS 1011
#define IDM_SAVE_SETTINGS 1021
#define IDM_LOAD_DEFAULTS 1032
#define IDM_CHECK_UPDATES 1043
#define IDM_HELP 1054

#define IDR_DETAILS_MENU 1600
#define IDM_SHOW_EXTENSION 1601
#define IDM_SHOW_SIZE 1602
#define IDM_SHOW_DATE 1603
#define IDM_SHOW_NAME 1604
#define IDM_SHOW_TIME 1605

/* ---- Omit-folders sheet: pages 200 and 1200 --------------------------- */
#define IDD_OMIT_FOLDERS 200
#define IDC_OMIT_TREE 2
#define IDD_OMIT_PATTERN 1200
#define IDC_OMIT_PATTERN 1201

/* ---- File-type images sheet: page 1300, edit dialog 1500, menu 1400 --- */
#define IDD_IMAGES_PAGE 1300
#define IDC_IMAGES_LIST 1301
#define IDD_FILETYPE_IMAGE 1500
#define IDC_FILETYPE 1302
#define IDC_FILETYPE_IMAGE 1303
#define IDC_IMAGE_BROWSE 1304
#define IDR_IMAGES_MENU 1400
#define IDM_IMAGE_ADD 1401
#define IDM_IMAGE_EDIT 1402
#define IDM_IMAGE_DELETE 1403
#define IDM_IMAGE_REMOVE_ALL 1404

/* ---- Product information box: dialog 700 ------------------------------ */
#define IDD_ABOUT 700
#define IDC_ABOUT_LINK 701
#define IDC_ABOUT_TEXT 105
#define IDC_ABOUT_ART 702

/* ---- Update available: dialog 900 ------------------------------------- */
#define IDD_UPDATE 900
#define IDC_UPDATE_TEXT 901
#define IDC_UPDATE_LINK 904
#define IDR_UPDATE_LINK_CLICKED 5 /* dialog result: the download link was clicked */

/* ---- Strings without a control of their own --------------------------- */
#define IDS_TYPE_COLUMN 4
#define IDS_IMAGE_FILE_COLUMN 5
#define IDS_OMIT_SHEET_TITLE 12
#define IDS_IMAGES_SHEET_TITLE 16
#define IDS_MAIN_TOOLTIP 100
#define IDS_APP_TITLE 210
#define IDS_PAGE_TOOLTIP 300

/* ---- Pictures, icons, cursor ------------------------------------------ */
#define IDI_MAIN 80
#define IDI_INFO 201
#define IDB_TREE_IMAGES 1006
#define IDB_TREE_STATES 1007
/* Named resources: the pictures "SPLASHVERT", "SPLASHB", "URLFLDR.TOP",
   "URLFLDR", "URLFLDRO", "URL", "RESET" (PNG, framework/Art.h; as are
   IDB_TREE_IMAGES and IDB_TREE_STATES) and the cursor "H_HAND", all in
   art/program_art.rc. */
