#pragma once
// A dataset whose rows are given by code, for views and engines that need no server
// (and for values a query cannot give, such as one column of mixed number kinds).
#include "ado/DataSet.h"
#include <memory>
#include <vector>

namespace testenv {

class RowsDataSet : public ado::DataSet {
public:
    RowsDataSet(std::vector<ado::FieldDef> fields, std::vector<QVariantList> rows)
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
protected:
    void doOpen() override { setRows(m_fields, std::make_unique<ado::MemoryRowSource>(m_rows)); }
private:
    std::vector<ado::FieldDef> m_fields;
    std::vector<QVariantList> m_rows;
};

} // namespace testenv
