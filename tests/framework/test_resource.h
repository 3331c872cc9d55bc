// Ids of the framework tests' dialog templates and controls.
#pragma once

#define IDD_TEST_DDX 101
#define IDD_TEST_MODAL 102
#define IDD_TEST_NOCANCEL 103
#define IDD_TEST_GROUPBOX 104
#define IDD_TEST_PUSHONLY 105

#define IDC_TEST_EDIT 1001
#define IDC_TEST_CHECK 1002
#define IDC_TEST_COMBO 1003
#define IDC_TEST_LIST 1004
#define IDC_TEST_RADIO1 1005
#define IDC_TEST_RADIO2 1006
#define IDC_TEST_RADIO3 1007
#define IDC_TEST_LABEL 1008
#define IDC_TEST_TREE 1009
#define IDC_TEST_EDIT2 1010
