#pragma once
// A calculation the user may stop: one read-only SELECT run on a connection of its own
// in a worker thread while a progress window with "Отмена" shows, its rows then kept by
// the window in a dataset given by code. A stopped calculation leaves nothing behind.
#include "ado/Connection.h"
#include "ado/DataSet.h"
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class QWidget;

namespace reports {

struct TCalculationResult {
    std::vector<ado::FieldDef> Fields;
    std::vector<QVariantList> Rows;
};

using TCalculationParams = QList<QPair<QString, QVariant>>;

// Runs Sql (":NAME" parameters) read-only; returns its rows, or nothing when the user
// pressed "Отмена". A failure of the statement throws ado::Error with the server's text.
std::optional<TCalculationResult> RunCancellable(QWidget* Parent, const QString& Caption,
                                                 const ado::ConnectionSettings& Settings, const QString& Sql,
                                                 const TCalculationParams& Params);

// The rows of the last calculation of a window: opening shows them again.
class TResultDataSet : public ado::DataSet {
    Q_OBJECT
public:
    explicit TResultDataSet(QObject* Parent = nullptr) : ado::DataSet(nullptr, Parent) {}
    void SetResult(TCalculationResult Result) { m_result = std::move(Result); }
    const TCalculationResult& Result() const { return m_result; }
protected:
    void doOpen() override;
private:
    TCalculationResult m_result;
};

} // namespace reports
