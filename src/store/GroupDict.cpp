#include "store/GroupDict.h"

namespace store {

namespace {

// Up to this many names are searched one by one; more get a bucket table.
constexpr size_t kLinearMax = 8;

// FNV-1a over the case-folded code points: equal for any two names that QString::compare
// calls equal ignoring case, without building the folded text.
size_t FoldedHash(QStringView s) {
  size_t h = 14695981039346656037ull;
  const char16_t* p = s.utf16();
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = p[i];
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c += 0x20;
    } else {
      if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
        c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
      c = QChar::toCaseFolded(c);
    }
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

bool SameName(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

template <typename Item>
int FindIndex(const std::vector<Item>& items, const std::vector<int>& buckets, QString Item::*name,
              QStringView wanted, size_t hash) {
  if (buckets.empty()) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].hash == hash && SameName(items[i].*name, wanted)) return int(i);
    return -1;
  }
  const size_t mask = buckets.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const int i = buckets[at];
    if (i < 0) return -1;
    if (items[size_t(i)].hash == hash && SameName(items[size_t(i)].*name, wanted)) return i;
  }
}

void PlaceBucket(std::vector<int>& buckets, size_t hash, int index) {
  const size_t mask = buckets.size() - 1;
  size_t at = hash & mask;
  while (buckets[at] >= 0) at = (at + 1) & mask;
  buckets[at] = index;
}

// Called after items gained their last element.
template <typename Item>
void AddBucket(const std::vector<Item>& items, std::vector<int>& buckets) {
  const size_t count = items.size();
  if (count <= kLinearMax) return;
  if (!buckets.empty() && count * 2 <= buckets.size()) {
    PlaceBucket(buckets, items.back().hash, int(count - 1));
    return;
  }
  size_t size = 32;
  while (size < count * 4) size *= 2;
  buckets.assign(size, -1);
  for (size_t i = 0; i < count; ++i) PlaceBucket(buckets, items[i].hash, int(i));
}

}  // namespace

const GroupDict::Section* GroupDict::Find(const QString& section) const {
  const int i = FindIndex(sections_, buckets_, &Section::name, section, FoldedHash(section));
  return i < 0 ? nullptr : &sections_[size_t(i)];
}

void GroupDict::Write(const QString& section, const QString& key, const QString& value) {
  const size_t sectionHash = FoldedHash(section);
  int si = FindIndex(sections_, buckets_, &Section::name, section, sectionHash);
  if (si < 0) {
    if (sections_.capacity() == 0) sections_.reserve(4);
    sections_.push_back(Section{section, sectionHash, {}, {}});
    sections_.back().entries.reserve(kLinearMax);
    AddBucket(sections_, buckets_);
    si = int(sections_.size() - 1);
  }
  Section& s = sections_[size_t(si)];
  const size_t keyHash = FoldedHash(key);
  const int ki = FindIndex(s.entries, s.buckets, &Entry::key, key, keyHash);
  if (ki >= 0) {
    s.entries[size_t(ki)].value = value;
    return;
  }
  s.entries.push_back(Entry{key, value, keyHash});
  AddBucket(s.entries, s.buckets);
}

QString GroupDict::Read(const QString& section, const QString& key, const QString& def) const {
  const Section* s = Find(section);
  if (!s) return def;
  const int ki = FindIndex(s->entries, s->buckets, &Entry::key, key, FoldedHash(key));
  return ki < 0 ? def : s->entries[size_t(ki)].value;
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
  sections_.clear();
  buckets_.clear();
}

}  // namespace store
