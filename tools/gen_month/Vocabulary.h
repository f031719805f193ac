#pragma once

#include <QStringView>
#include <span>

namespace gen_month {

struct NamePart {
  const char16_t* kanji;
  const char16_t* kana;  // half-width katakana
};

std::span<const NamePart> FamilyNames();
std::span<const NamePart> GivenNames();
std::span<const char16_t* const> Institutions();

// Summary lines that name none of the keywords of the checked additions.
std::span<const char16_t* const> GeneralSummaries();

// Summary lines written for a checked addition: with its keyword, and near misses that
// look like a justification but lack the keyword (a half-width space before the keyword
// also hides it, since the space splits the field).
struct KeywordTexts {
  const char16_t* keyword;
  std::span<const char16_t* const> with;
  std::span<const char16_t* const> without;
};
// The texts of a keyword; nullptr when there are none.
const KeywordTexts* TextsForKeyword(QStringView keyword);

}  // namespace gen_month
