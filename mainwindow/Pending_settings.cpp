// TEMPORARY: empty stand-ins for the settings code while it is being
// written, so the other parts link. Each definition is deleted here when its
// real one is written; this file goes once it is empty.
#include "MainDialog.h"
#include "StartUp.h"

VCommandParameterPairList settingsFilePairs;
bool batchMode = false;

bool ArgumentNamesOption(const std::wstring&, const wchar_t*) { return false; }
StartOptions ParseArguments(const std::vector<std::wstring>&, const wchar_t*) { return StartOptions(); }
std::vector<std::wstring> SystemArguments() { return {}; }
void ReadStartupSettings(const VString&) {}

bool MainDialog::LoadDefaults() { return true; }
void MainDialog::LoadFromRegistry() {}
void MainDialog::SaveToRegistry(Process&) {}
bool MainDialog::ApplySettings(VCommandParameterPairList&) { return true; }
LRESULT MainDialog::OnLoadSettings(UINT, HWND) { return 0; }
LRESULT MainDialog::OnSaveSettings(UINT, HWND) { return 0; }
LRESULT MainDialog::OnLoadDefaults(UINT, HWND) { return 0; }
bool WriteSettingsFile(MainDialog&, VString) { return false; }
