#pragma once

#include <gtest/gtest.h>

#include <string>

namespace ulvex::testing {

// Names a table's rows after their `name` field, so that ctest lists and reports each by name.
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return std::string(row.param.name);
    }
};

}  // namespace ulvex::testing
