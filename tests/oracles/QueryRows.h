#pragma once

#include <cstdlib>
#include <vector>

#include "checks/PatientList.h"
#include "checks/Queries.h"

// The rows each patient query hands on, collected in order, to compare with the plain rules.
// A query whose count differs from the rows it handed on stops the run.
namespace query_rows {

template <typename Query>
std::vector<int> Collect(Query query) {
  std::vector<int> rows;
  const int count = query([&rows](int row) { rows.push_back(row); });
  if (count != int(rows.size())) std::abort();
  return rows;
}

inline std::vector<int> ExtractByAddition(const tables::StringTable& receipts,
                                          const QStringList& codes,
                                          const checks::Progress& progress = {}) {
  return Collect([&](const checks::Found& found) {
    return checks::ExtractByAddition(receipts, codes, found, progress);
  });
}

inline std::vector<int> CheckSummaries(const tables::StringTable& receipts,
                                       const QStringList& codes, const QString& keywordList,
                                       const checks::Progress& progress = {}) {
  return Collect([&](const checks::Found& found) {
    return checks::CheckSummaries(receipts, codes, keywordList, found, progress);
  });
}

inline std::vector<int> CheckRequiredComments(const tables::StringTable& receipts,
                                              checks::CommentRules& rules,
                                              const checks::Progress& progress = {}) {
  return Collect([&](const checks::Found& found) {
    return checks::CheckRequiredComments(receipts, rules, found, progress);
  });
}

// The patient list of the given receipt rows, as the writer makes it; no rows leave the list
// as it is.
inline void FillPatientList(checks::PatientList& patients, const std::vector<int>& rows) {
  checks::PatientListWriter writer(patients);
  for (int row : rows) writer.Add(row);
  writer.Finish();
}

inline std::vector<int> SearchSummaries(const tables::StringTable& receipts,
                                        const QString& searchText) {
  return Collect([&](const checks::Found& found) {
    return checks::SearchSummaries(receipts, searchText, found);
  });
}

}  // namespace query_rows
