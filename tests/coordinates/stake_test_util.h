#pragma once
// The stake grids of the coordinate page as the stake tests use them: a
// 30-row stake grid in the kind's layout with 20-row entry grids, the stake
// list renewed and the curve list emptied.

#include "coordinates/stake_list.h"

namespace staketest {

struct Page {
    platform::GridModel stakes{9, 30}, left{4, 20}, right{4, 20};
    coordinates::TStakeGrids grids{stakes, left, right};
    explicit Page(coordinates::ProjectKind kind = coordinates::ProjectKind::SectionStakes)
    {
        grids.kind = kind;
        for (platform::GridModel* g : {&left, &right})
            g->setRowCells(0, {"TT", "K/cách", "Độ cao", "Mô tả"});
        if (kind == coordinates::ProjectKind::TwoSideStakes)
            coordinates::SetTwoSideStakeColumns(stakes);
        else
            coordinates::SetSectionStakeColumns(stakes);
        grids.NewTDO();
        coordinates::StakeCurveList().clear();
    }
};

} // namespace staketest
