// Ids of the property-sheet, control and drawing tests' resources.
#pragma once

#define IDD_SHEET_PAGE1 5001
#define IDD_SHEET_PAGE2 5002
#define IDD_SHEET_PAGE3 5003

#define IDC_SHEET_EDIT 5010

#define IDS_CONTROLS_COLUMN1 5020
#define IDS_CONTROLS_COLUMN2 5021
#define IDS_CONTROLS_TIP 5022
