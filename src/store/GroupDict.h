#pragma once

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
  // Names are found by a hash of their case-folded text, computed without building the folded
  // text. A handful of names are searched in a line; a bucket table is built only for more.
  struct Entry {
    QString key;
    QString value;
    size_t hash;
  };
  struct Section {
    QString name;
    size_t hash;
    std::vector<Entry> entries;
    std::vector<int> buckets;   // open addressing over entries, empty while they are few
  };
  const Section* Find(const QString& section) const;
  std::vector<Section> sections_;
  std::vector<int> buckets_;    // open addressing over sections_
};

}  // namespace store
