/*
 * Keeps sections of key and value texts in vectors, in the order of first writing, with a hash
 * beside each vector that maps folded names to positions in it. A lookup folds the wanted name,
 * takes the position from the hash and confirms it by comparing the names themselves. Positions
 * stay right because items are only appended, and only Clear removes them.
 */
#include "store/GroupDict.h"

#include <utility>

namespace store {

namespace {

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The name with every code point case-folded, as the comparison ignoring case folds them: two
// names that compare equal have the same folded text.
QString Folded(QStringView name) {
  QString out;
  out.reserve(name.size());
  const char16_t* p = name.utf16();
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i];
    // A surrogate pair is folded as one code point. A lone surrogate, also one at the very end,
    // stays a single unit; the bound on i + 1 stops the read there.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
      c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
    const char32_t folded = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(folded)) {
      out.append(QChar(QChar::highSurrogate(folded)));
      out.append(QChar(QChar::lowSurrogate(folded)));
    } else {
      out.append(QChar(char16_t(folded)));
    }
  }
  return out;
}

// The item of that name: the index's entry when it is the same name, as it nearly always is;
// otherwise the first such item in order.
template <typename Item>
int FindIndex(const std::vector<Item>& items, const QHash<QString, int>& index, QString Item::*name,
              const QString& wanted, const QString& folded) {
  const auto found = index.constFind(folded);
  // A miss is final, since an equal name would have the same folded text.
  if (found == index.cend()) return -1;
  if (SameName(items[size_t(*found)].*name, wanted)) return *found;
  // Reached when the hash leads to an item with the same folded text but a different name. A later
  // insert replaces the position kept for that text, so an earlier item is found only by this
  // scan.
  for (size_t i = 0; i < items.size(); ++i)
    if (SameName(items[i].*name, wanted)) return int(i);
  return -1;
}

}  // namespace

const GroupDict::Section* GroupDict::Find(const QString& section) const {
  const int i = FindIndex(sections_, sectionOf_, &Section::name, section, Folded(section));
  return i < 0 ? nullptr : &sections_[size_t(i)];
}

GroupDict::Section* GroupDict::Find(const QString& section) {
  return const_cast<Section*>(std::as_const(*this).Find(section));
}

void GroupDict::Write(const QString& section, const QString& key, const QString& value) {
  Section* s = Find(section);
  if (!s) {
    sectionOf_.insert(Folded(section), int(sections_.size()));
    sections_.push_back(Section{section, {}, {}});
    // Taken after push_back, which may move all sections and leave older pointers dangling.
    s = &sections_.back();
  }
  const QString folded = Folded(key);
  const int i = FindIndex(s->entries, s->entryOf, &Entry::key, key, folded);
  if (i >= 0) {
    s->entries[size_t(i)].value = value;
    return;
  }
  s->entryOf.insert(folded, int(s->entries.size()));
  s->entries.push_back(Entry{key, value});
}

QString GroupDict::Read(const QString& section, const QString& key, const QString& def) const {
  const Section* s = Find(section);
  if (!s) return def;
  const int i = FindIndex(s->entries, s->entryOf, &Entry::key, key, Folded(key));
  return i < 0 ? def : s->entries[size_t(i)].value;
}

bool GroupDict::HasSection(const QString& section) const { return Find(section) != nullptr; }

QStringList GroupDict::Sections() const {
  QStringList out;
  out.reserve(qsizetype(sections_.size()));
  for (const Section& s : sections_) out.append(s.name);
  return out;
}

QStringList GroupDict::Keys(const QString& section) const {
  QStringList out;
  if (const Section* s = Find(section)) {
    out.reserve(qsizetype(s->entries.size()));
    for (const Entry& e : s->entries) out.append(e.key);
  }
  return out;
}

QStringList GroupDict::Values(const QString& section) const {
  QStringList out;
  if (const Section* s = Find(section)) {
    out.reserve(qsizetype(s->entries.size()));
    for (const Entry& e : s->entries) out.append(e.value);
  }
  return out;
}

void GroupDict::Clear() {
  // Vector and hash are emptied together: a position left in the hash would index past the end of
  // the emptied vector.
  sections_.clear();
  sectionOf_.clear();
}

}  // namespace store
