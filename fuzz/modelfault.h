// The program's reason for a weight it cannot show, as the tests' model names it.
#pragma once

#include "loadermodel.h"
#include "model/loadingstate.h"

namespace tarvelle::fuzz {

constexpr testmodel::Fault ModelFault(WeightFault fault)
{
    using testmodel::Fault;
    switch (fault) {
    case WeightFault::None:
        return Fault::None;
    case WeightFault::Fuel:
        return Fault::Fuel;
    case WeightFault::Cargo:
        return Fault::Cargo;
    case WeightFault::Crew:
        return Fault::Crew;
    case WeightFault::TotalAboveRange:
        return Fault::TotalAbove;
    case WeightFault::TotalBelowRange:
        return Fault::TotalBelow;
    }
    return Fault::None;
}

} // namespace tarvelle::fuzz
