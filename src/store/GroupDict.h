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
  struct Entry {
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
    QHash<QString, int> entryOf;  // folded key -> entry
  };
  Section* Find(const QString& section);
  const Section* Find(const QString& section) const;
  std::vector<Section> sections_;
  QHash<QString, int> sectionOf_;  // folded name -> section
};

}  // namespace store
