#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <unordered_map>
#include <vector>

#include "tables/StringTable.h"

// The comments the rules of recording require, from the relation lines of dispensing kept by
// the comment import (master::relation columns).
namespace checks {

// A month as the number YYYYMM: from a dispensing month written YYYYMM, or GYYMM with era 5
// (令和) or 4 (平成); U+0020 spaces aside. -1 when the text is none of these.
int DispensingMonth(QStringView text);

// The comment codes of a receipt: its comment-code cell split as comma text.
QStringList ReceiptCommentCodes(QStringView cell);

// One group of relation lines: the lines of one act with one item (項番), one branch (枝番) and
// one condition (条件区分) that are in force in a month. Any one of its comment codes is enough.
struct CommentGroup {
  QString act;
  QString actName;    // as the relation table names the act
  QString item;
  QString branch;
  QString condition;  // "01": needed whenever the act is claimed
  QStringList codes;  // the alternatives, in line order, each once
  QStringList texts;  // the text of each
  bool Always() const { return condition == u"01"; }
};

class CommentRules {
 public:
  // Lines recorded when an act was not claimed (非算定理由 1) take no part.
  explicit CommentRules(const tables::StringTable& relations);

  // The acts that any line names, each once, in order of their first line.
  const QStringList& Acts() const { return acts_; }
  // The groups in force in a month (a line counts when its month of change to its month of
  // abolition, both included, contains the month), in order of their first line; for a month
  // of -1, none.
  const std::vector<CommentGroup>& Groups(int month);
  // Indexes into Groups(month) of the groups of each act, by its index in Acts().
  const std::vector<std::vector<int>>& GroupsByAct(int month);

 private:
  struct Line {
    int act;  // index into acts_
    QString actName, item, branch, condition, code, text;
    int from;   // YYYYMM of the date of change
    int until;  // YYYYMM of the date of abolition
  };
  struct Month {
    std::vector<CommentGroup> groups;
    std::vector<std::vector<int>> byAct;  // by index into acts_
  };
  // The month's groups, built when first asked for.
  Month& For(int month);
  Month& Build(int month);

  std::vector<Line> lines_;
  QStringList acts_;
  QHash<QString, int> actIndex_;
  std::unordered_map<int, Month> months_;
};

}  // namespace checks
