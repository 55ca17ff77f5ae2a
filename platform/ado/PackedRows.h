#pragma once
// Rows of a result read whole, held compactly: each row is one run of bytes in large
// blocks (a null mask, then each value in its binary form: numbers as numbers, texts
// as the server's UTF-8), and a value becomes a QVariant only when it is asked for.
// A row the dataset writes or adds is kept as a QVariantList of its own.
#include "DataSet.h"
#include <array>
#include <deque>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace ado::detail {

class PackedRowSource : public RowSource {
public:
    PackedRowSource(const PGresult* res, const std::vector<FieldDef>& fields);
    ~PackedRowSource() override;
    PackedRowSource(const PackedRowSource&) = delete;
    PackedRowSource& operator=(const PackedRowSource&) = delete;

    int rowCount() override { return int(m_rows.size()); }
    const QVariantList& row(int index) override;
    QVariant value(int index, int column) override;
    void updateRow(int index, const QVariantList& values) override;
    int appendRow(const QVariantList& values) override;
    void removeRow(int index) override;

private:
    // where a row lives: in a block (block, offset) or, for a row written by the
    // dataset, in m_written (block == kWritten, offset = its index there)
    struct Ref {
        quint32 block;
        quint32 offset;
    };
    static constexpr quint32 kWritten = 0xffffffffu;
    static constexpr size_t kBlockSize = size_t(1) << 20;

    const char* place(const Ref& r) const { return m_blocks[r.block].get() + r.offset; }
    // room for `size` bytes at the end of the last block (a new block when it lacks it)
    char* reserve(size_t size);
    QVariant decode(const char*& p, int column) const;
    void skip(const char*& p, int column) const;
    QVariantList unpack(const Ref& r) const;

    std::vector<quint8> m_kinds;    // how each column's values are laid out
    int m_maskBytes = 0;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<size_t> m_blockSizes;
    size_t m_used = 0;              // bytes used in the last block
    size_t m_blockCapacity = 0;     // its size
    std::vector<Ref> m_rows;
    std::deque<QVariantList> m_written;
    // rows unpacked lately: what row() returns stays valid until a few more are unpacked
    struct Unpacked {
        int index = -1;
        QVariantList values;
    };
    std::array<Unpacked, 4> m_unpacked;
    size_t m_nextUnpacked = 0;
};

} // namespace ado::detail
