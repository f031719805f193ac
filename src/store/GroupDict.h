#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace store {

// The grouping dictionary: sections of keys with text values, in memory only. Section and key
// names are taken as passed and compared without letter case. Sections keep the order in
// which each was first written; so do the keys of a section. Writing an existing key changes
// its value in place.
class GroupDict {
 public:
  void Write(const QString& section, const QString& key, const QString& value);
  QString Read(const QString& section, const QString& key, const QString& def = {}) const;
  bool HasSection(const QString& section) const;
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;   // empty for a missing section
  // The values of a section, in key order (parallel to Keys).
  QStringList Values(const QString& section) const;
  int SectionCount() const { return static_cast<int>(sections_.size()); }
  void Clear();

 private:
  struct Section {
    QString name;
    std::vector<std::pair<QString, QString>> entries;
    QHash<QString, int> index;   // folded key -> entry
  };
  const Section* Find(const QString& section) const;
  std::vector<Section> sections_;
  QHash<QString, int> index_;   // folded section name -> section
};

}  // namespace store
