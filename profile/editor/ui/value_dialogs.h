#pragma once
// The value dialogs of the profile page's foreign readers and exports: the
// conversion values ("Đặt các giá trị", TDTSSDK), the stake-name choice of a
// station-offset listing (TLuachonTD) and the chainage-offset export values
// (TTSDPC). Each shows the run's values and takes them on OK; Cancel keeps
// them. Widget names are the controls' own.

class QWidget;

namespace profile {

// True on OK.
bool ShowDTSSDK(QWidget* parent);
bool ShowLuachonTD(QWidget* parent);
bool ShowTSDPC(QWidget* parent);

} // namespace profile
