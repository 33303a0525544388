#pragma once
// PROJ as an independent oracle for the geodesy tests (never linked into the
// program). One transformation object per PROJ string; coordinates in the
// units of the pipeline (degrees for geographic input or output, metres else).

#include <proj.h>

#include <stdexcept>
#include <string>

namespace testing_support {

class ProjOracle {
public:
    explicit ProjOracle(const std::string& definition)
    {
        context_ = proj_context_create();
        proj_ = proj_create(context_, definition.c_str());
        if (!proj_) {
            proj_context_destroy(context_);
            throw std::runtime_error("PROJ refused: " + definition);
        }
    }
    ~ProjOracle()
    {
        proj_destroy(proj_);
        proj_context_destroy(context_);
    }
    ProjOracle(const ProjOracle&) = delete;
    ProjOracle& operator=(const ProjOracle&) = delete;

    // Forward (or inverse) transformation of (u, v, w).
    PJ_COORD run(double u, double v, double w = 0.0, bool inverse = false) const
    {
        return proj_trans(proj_, inverse ? PJ_INV : PJ_FWD, proj_coord(u, v, w, 0.0));
    }

private:
    PJ_CONTEXT* context_ = nullptr;
    PJ* proj_ = nullptr;
};

} // namespace testing_support
