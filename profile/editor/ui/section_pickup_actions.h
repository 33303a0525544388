#pragma once
// The drawing's section pick-up actions: "Xuất số liệu trắc ngang từ bản vẽ
// TN bất kỳ" (the layers picked, then the sections read), "Xuất số liệu
// trắc dọc, trắc ngang từ bản vẽ TDTN bất kỳ" (the profile's bands picked
// too) and "... TDTN brelko" (this program's own layers, at once). The files
// are written beside the drawing and loaded into the profile page.

namespace profile {

void RegisterSectionPickupActions();

} // namespace profile
