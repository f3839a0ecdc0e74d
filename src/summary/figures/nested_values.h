// The values of one element as the analyses of nestanova-summary take them:
// site, sample, analysis, in double. A missing cell is not in it, a sample
// without a value is left out of its site and a site without a sample out of
// the element, so every sample holds at least one value and every site at
// least one sample:
//   cost-saving design, 2 sites: {{{10, 11}, {12}}, {{20, 21}, {23}}}
//   one analysis per sample:     {{{10}, {12}}, {{20}}}
#pragma once

#include <vector>

namespace nestanova::summary {

using NestedValues = std::vector<std::vector<std::vector<double>>>;

}  // namespace nestanova::summary
